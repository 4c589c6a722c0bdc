/*
 * Checks the keyboard from the program's side: keys are pressed through the host calls, virtual
 * time is moved on, and the codes an INT 9 handler reads are compared with those expected. The
 * fixture powers the machine on and puts a recorder in place of the BIOS handler; its two switches
 * let a test leave the byte unread or the interrupt unfinished. The handlers run while the time is
 * being spent. The tests cover codes, key names, the pace of loading, typematic repeat and
 * interrupt priority.
 */
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/pic.h"

namespace pc {
namespace {

constexpr Nanoseconds kMs = 1'000'000;

// An INT 9 handler in place of the BIOS: records every code it reads at 60h
// and when, and sends the EOI unless told not to.
struct CodeRecorder {
    std::vector<std::uint8_t> codes;
    std::vector<Nanoseconds> times;
    bool sendEoi = true;
    bool readPort = true;

    void install(Machine& m) { m.memory().setVector(0x09, m.cpu().defineCode(&CodeRecorder::Handler, this)); }
    static void Handler(Machine& m, void* self) {
        auto& r = *static_cast<CodeRecorder*>(self);
        if (r.readPort) r.codes.push_back(m.in8(0x60));
        r.times.push_back(m.now());
        if (r.sendEoi) m.out8(0x20, 0x20);
    }
};

struct KeyboardTest : ::testing::Test {
    KeyboardTest() {
        m.powerOn();
        // Power-on sets all the interrupt vectors anew, so the recorder has to be installed after
        // it.
        recorder.install(m);
    }
    // 20 ms leaves room for the prefix and the code, which come about 1 ms apart, and stays far
    // below the 500 ms after which the key would repeat.
    void tap(const KeyCode& key) {
        m.keyboard().pressKey(key.make, key.extended);
        m.spend(20 * kMs);
        m.keyboard().releaseKey(key.make, key.extended);
        m.spend(20 * kMs);
    }
    Machine m;
    CodeRecorder recorder;
};

TEST_F(KeyboardTest, KeysSendMakeAndBreakCodesOfSet1) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> codes;
    };
    const Case cases[] = {
        {"esc", {0x01, 0x81}},
        {"a", {0x1E, 0x9E}},
        {"z", {0x2C, 0xAC}},
        {"1", {0x02, 0x82}},
        {"0", {0x0B, 0x8B}},
        {"space", {0x39, 0xB9}},
        {"enter", {0x1C, 0x9C}},
        {"f10", {0x44, 0xC4}},
        {"up", {0xE0, 0x48, 0xE0, 0xC8}},
        {"right", {0xE0, 0x4D, 0xE0, 0xCD}},
        {"kpenter", {0xE0, 0x1C, 0xE0, 0x9C}},
    };
    for (const Case& c : cases) {
        recorder.codes.clear();
        const auto key = Keyboard::KeyCodeForName(c.name);
        ASSERT_TRUE(key) << c.name;
        tap(*key);
        EXPECT_EQ(recorder.codes, c.codes) << c.name;
    }
}

// MakeCodeForName drops the prefix flag, so left gives plain 4Bh. 0 comes after 9 in its row: 02h
// + 9 = 0Bh. Capital A is unknown because the rows hold lower case only.
TEST(KeyboardNames, ScriptedNamesGiveTheirMakeCodes) {
    const std::pair<const char*, int> cases[] = {
        {"esc", 0x01},       {"space", 0x39}, {"enter", 0x1C}, {"a", 0x1E},   {"q", 0x10},
        {"m", 0x32},         {"z", 0x2C},     {"1", 0x02},     {"9", 0x0A},   {"0", 0x0B},
        {"backspace", 0x0E}, {"tab", 0x0F},   {"f1", 0x3B},    {"f12", 0x58}, {"left", 0x4B},
    };
    for (const auto& [name, make] : cases) EXPECT_EQ(Keyboard::MakeCodeForName(name), make) << name;
    for (const char* unknown : {"", "A", "escape2", "f13", "?"}) {
        EXPECT_EQ(Keyboard::MakeCodeForName(unknown), std::nullopt) << unknown;
    }
    EXPECT_TRUE(Keyboard::KeyCodeForName("down")->extended);
    EXPECT_FALSE(Keyboard::KeyCodeForName("esc")->extended);
}

TEST_F(KeyboardTest, CodeStaysReadableAndTheNextFollowsOneMillisecondAfterTheRead) {
    recorder.readPort = false;  // the handler below reads by itself
    struct Reads {
        std::vector<std::uint8_t> first, second;
        std::vector<Nanoseconds> at;
    } reads;
    m.memory().setVector(0x09,
                         m.cpu().defineCode(
                             [](Machine& machine, void* ctx) {
                                 auto& r = *static_cast<Reads*>(ctx);
                                 r.at.push_back(machine.now());
                                 r.first.push_back(machine.in8(0x60));
                                 machine.spend(300'000);  // a slow handler
                                 // The second read finds the buffer already free and does not
                                 // restart the 1 ms, so the wait is counted from the first.
                                 r.second.push_back(machine.in8(0x60));
                                 machine.out8(0x20, 0x20);
                             },
                             &reads));
    m.keyboard().pressKey(0x48, true);  // E0 48
    m.spend(10 * kMs);
    ASSERT_EQ(reads.first, (std::vector<std::uint8_t>{0xE0, 0x48}));
    EXPECT_EQ(reads.second, reads.first) << "the code stays in the output buffer";
    const Nanoseconds gap = reads.at[1] - reads.at[0];
    // The gap runs from one handler's start to the next and so includes the port access of the
    // first read, hence the allowance of 100 us.
    EXPECT_GE(gap, Keyboard::kByteTransferNs);
    EXPECT_LT(gap, Keyboard::kByteTransferNs + 100'000) << "about 1 ms after the read";
}

TEST_F(KeyboardTest, UnreadCodeHoldsBackTheRest) {
    // The recorder still sends its EOI, so only the unread byte can hold the codes back. Two taps
    // make four codes: one in the output buffer and three queued.
    recorder.readPort = false;
    const KeyCode a = *Keyboard::KeyCodeForName("a");
    tap(a);
    tap(a);
    EXPECT_EQ(recorder.times.size(), 1u) << "one interrupt until 60h is read";
    EXPECT_EQ(m.in8(0x64) & 0x01, 0x01) << "output buffer full";
    EXPECT_EQ(m.in8(0x60), 0x1E);
    EXPECT_EQ(m.in8(0x64) & 0x01, 0x00);
    EXPECT_EQ(m.keyboard().queuedCodes(), 3u);
    m.spend(2 * kMs);
    EXPECT_EQ(recorder.times.size(), 2u) << "the next code came once the first was read";
}

TEST_F(KeyboardTest, HeldKeyRepeatsAtTheTypematicRate) {
    const KeyCode a = *Keyboard::KeyCodeForName("a");
    m.keyboard().pressKey(a.make);
    const Nanoseconds pressed = m.now();
    // The last repeat falls at 500 + 16 x 91.74 = 1,967.9 ms and the next would come at 2,059.6
    // ms, so a release at 2,000 ms lies clearly between them.
    m.advanceTo(pressed + 2'000 * kMs);
    m.keyboard().releaseKey(a.make);
    m.advanceTo(pressed + 3'000 * kMs);
    // 1 make, then repeats at 500 ms + k x 91.74 ms up to 2 s: k = 0..16.
    std::vector<std::uint8_t> expected(18, 0x1E);
    expected.push_back(0x9E);
    EXPECT_EQ(recorder.codes, expected);
    ASSERT_GE(recorder.times.size(), 3u);
    EXPECT_NEAR(static_cast<double>(recorder.times[1] - pressed), 500e6, 0.1e6);
    EXPECT_NEAR(static_cast<double>(recorder.times[17] - recorder.times[1]), 16 * 1e9 / 10.9, 0.1e6);
}

TEST_F(KeyboardTest, OnlyTheKeyPressedLastRepeatsAndStopsOnItsRelease) {
    m.keyboard().pressKey(0x1E);  // a
    m.spend(100 * kMs);
    m.keyboard().pressKey(0x1F);  // s, held with a
    // The press of s at 100 ms moves the next repeat from 500 ms to 600 ms and makes it s's own,
    // so a never repeats. The release at 800 ms comes before a fourth repeat, due at about 875 ms.
    m.spend(700 * kMs);
    m.keyboard().releaseKey(0x1F);
    m.spend(1'000 * kMs);  // a still held: no more repeats
    m.keyboard().releaseKey(0x1E);
    m.spend(10 * kMs);
    // a, s, s repeated 500, 591.7 and 683.5 ms after its press, break s, break a.
    EXPECT_EQ(recorder.codes, (std::vector<std::uint8_t>{0x1E, 0x1F, 0x1F, 0x1F, 0x1F, 0x9F, 0x9E}));
}

TEST_F(KeyboardTest, PressingAHeldKeyAgainSendsNothing) {
    m.keyboard().pressKey(0x39);
    m.spend(10 * kMs);
    m.keyboard().pressKey(0x39);
    m.spend(10 * kMs);
    m.keyboard().releaseKey(0x39);
    m.keyboard().releaseKey(0x39);
    m.spend(10 * kMs);
    EXPECT_EQ(recorder.codes, (std::vector<std::uint8_t>{0x39, 0xB9}));
}

TEST_F(KeyboardTest, HandlerWithoutEoiBlocksFurtherKeysButNotTheTimer) {
    recorder.sendEoi = false;
    const KeyCode a = *Keyboard::KeyCodeForName("a");
    m.keyboard().pressKey(a.make);
    m.spend(kMs);
    EXPECT_EQ(m.pic().isr() & 0x02, 0x02) << "IRQ 1 stays in service";
    m.keyboard().releaseKey(a.make);
    const std::uint32_t ticks = m.memory().bda32(bda::kTickCount);
    m.spend(200 * kMs);
    EXPECT_EQ(recorder.codes.size(), 1u) << "the break code waits behind the in-service bit";
    EXPECT_EQ(m.pic().irr() & 0x02, 0x02);
    EXPECT_GT(m.memory().bda32(bda::kTickCount), ticks) << "IRQ 0 has the higher priority";
    // This is the EOI the handler left out: it ends the service of IRQ 1, and the waiting break
    // code is delivered in the time spent next.
    m.out8(0x20, 0x20);
    m.spend(kMs);
    EXPECT_EQ(recorder.codes, (std::vector<std::uint8_t>{0x1E, 0x9E}));
}

// Runs without the fixture, so the BIOS's own INT 9 handler stays in place. An empty output buffer
// shows that it read 60h, and a clear in-service register that it sent the EOI.
TEST(KeyboardBios, BiosHandlerAcknowledgesAndEndsTheInterrupt) {
    Machine m;
    m.powerOn();
    m.keyboard().pressKey(0x1E);
    m.spend(kMs);
    EXPECT_EQ(m.pic().isr(), 0);
    EXPECT_FALSE(m.keyboard().outputBufferFull());
    m.keyboard().releaseKey(0x1E);
    m.spend(5 * kMs);
    EXPECT_EQ(m.pic().irr() & 0x02, 0);
    EXPECT_EQ(m.keyboard().queuedCodes(), 0u);
}

}  // namespace
}  // namespace pc
