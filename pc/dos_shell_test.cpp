/*
 * Checks the shell against a whole emulated machine: what the prompt and command line leave on the
 * screen, when the wait at the prompt ends, and which vectors are reported as changed. Screen text
 * is read back from the VGA cells, and key presses come from a timed event on the machine's
 * scheduler, so all times are virtual.
 */
#include "pc/dos_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace pc {
namespace {

constexpr Nanoseconds kMs = 1'000'000;

// Trailing spaces and NUL cells are cut off; the explicit length 2 makes the NUL count as a
// character to skip. For a blank row the search gives npos, and npos + 1 is 0, so the result is
// empty.
std::string Row(Machine& m, int row) {
    const TextScreen screen = m.vga().textScreen();
    std::string text;
    for (int c = 0; c < 80; ++c)
        text += static_cast<char>(screen.cells[static_cast<std::size_t>(row * 80 + c)].character);
    return text.substr(0, text.find_last_not_of(" \0", std::string::npos, 2) + 1);
}

// Presses (and releases 50 ms later) keys at the given virtual times.
struct Typist final : TimedEvent {
    // The list must not be empty, since its first time becomes the first due time.
    explicit Typist(Machine& machine, std::vector<std::pair<Nanoseconds, std::uint8_t>> keys)
        : m(machine), presses(std::move(keys)) {
        m.scheduler().add(*this);
        due = presses.front().first;
    }
    // Each key takes two firings: a key due at 100 ms is pressed then and released at 150 ms, and
    // only then is the next one scheduled.
    void fire(Nanoseconds at) override {
        const auto [time, code] = presses[next];
        if (!released) {
            m.keyboard().pressKey(code);
            released = true;
            due = at + 50 * kMs;
            return;
        }
        m.keyboard().releaseKey(code);
        released = false;
        if (++next < presses.size()) due = presses[next].first;
    }
    Machine& m;
    std::vector<std::pair<Nanoseconds, std::uint8_t>> presses;
    std::size_t next = 0;
    bool released = false;
};

TEST(DosShell, PromptAndCommandLineAtBootThenThePromptBelowWhatTheProgramLeft) {
    Machine m;
    m.powerOn();
    DosShell shell(m);
    shell.typeCommand("INTRO");
    EXPECT_EQ(Row(m, 0), "C:\\>INTRO");
    EXPECT_EQ(m.vga().textScreen().cursorRow, 1);
    shell.startProgram();
    for (const char c : std::string("bye")) m.biosVideo().teletype(c);
    // A key the program left unread goes to the shell's command line, not
    // to the wait; Shift alone is no keystroke DOS reads; 'A' ends the wait.
    m.keyboard().pressKey(0x1E);
    m.keyboard().releaseKey(0x1E);
    Typist typist(m, {{100 * kMs, 0x2A}, {300 * kMs, 0x1E}});
    ASSERT_TRUE(shell.waitAtPrompt());
    EXPECT_EQ(Row(m, 1), "bye");
    EXPECT_EQ(Row(m, 2), "C:\\>");
    EXPECT_GE(m.now(), 300 * kMs);
    // The wait advances in steps of 1 ms, so it may notice the key slightly after 300 ms.
    EXPECT_LT(m.now(), 302 * kMs);
    // Scan code 1Eh in the high byte, ASCII 61h ('a') in the low one: lower case, as Shift was
    // released at 150 ms.
    EXPECT_EQ(m.biosKeyboard().readKey(), 0x1E61);

    shell.typeCommand("ENDPIC");
    EXPECT_EQ(Row(m, 2), "C:\\>ENDPIC") << "typed at the prompt that stands";
    shell.startProgram();
    shell.writePrompt();
    shell.writePrompt();
    // Enter after ENDPIC moves from row 2 to row 3, and the line break before the prompt moves on
    // to row 4.
    EXPECT_EQ(Row(m, 4), "C:\\>") << "one prompt, on a new line";
    EXPECT_EQ(Row(m, 5), "");
}

TEST(DosShell, WaitAtThePromptEndsAtPowerOff) {
    Machine m;
    m.powerOn();
    DosShell shell(m);
    shell.typeCommand("X");
    shell.startProgram();
    // No key is ever pressed here, so only the time limit can end the wait.
    m.setTimeLimit(2'000 * kMs);
    EXPECT_FALSE(shell.waitAtPrompt());
    EXPECT_EQ(m.now(), 2'000 * kMs);
}

TEST(DosShell, VectorsNotBackAsTheyWereAreReported) {
    struct Case {
        std::vector<std::uint8_t> changed;   // set to F000:1234 while the program runs
        std::vector<std::uint8_t> restored;  // then put back
        std::vector<std::uint8_t> reported;
    };
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{0x1C}, {}, {0x1C}},
        {{0x08, 0x09, 0x1C}, {0x09}, {0x08, 0x1C}},
        {{0x00, 0xFF}, {0x00, 0xFF}, {}},
    };
    for (const Case& c : cases) {
        Machine m;
        m.powerOn();
        DosShell shell(m);
        shell.typeCommand("X");
        shell.startProgram();
        // Runs parallel to c.changed: before[i] is the old address of vector c.changed[i].
        std::vector<FarPtr> before;
        for (const std::uint8_t v : c.changed) {
            before.push_back(m.memory().vector(v));
            m.memory().setVector(v, FarPtr{0xF000, 0x1234});
        }
        for (const std::uint8_t v : c.restored) {
            for (std::size_t i = 0; i < c.changed.size(); ++i) {
                if (c.changed[i] == v) m.memory().setVector(v, before[i]);
            }
        }
        const std::vector<VectorChange> changes = shell.changedVectors();
        ASSERT_EQ(changes.size(), c.reported.size());
        // Changes are reported in ascending vector order, so the expected lists must be ascending
        // too.
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].vector, c.reported[i]);
            EXPECT_EQ(changes[i].after, (FarPtr{0xF000, 0x1234}));
            EXPECT_NE(changes[i].before, changes[i].after);
        }
    }
}

}  // namespace
}  // namespace pc
