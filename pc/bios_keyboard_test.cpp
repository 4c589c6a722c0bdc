/*
 * Drives the keyboard path of an emulated machine from key press to INT 16h result and checks it
 * at both ends. Short typing scripts become presses and releases on the emulated keyboard, with
 * virtual time spent after each so that INT 9 can run; the words are then read back through the
 * BIOS calls or straight from the BIOS data area. Where a test needs a key to arrive during a BIOS
 * call, a timed event presses it. Every machine must be powered on before it is typed at, since
 * that installs the interrupt vectors and the empty buffer.
 */
#include "pc/bios_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/pic.h"

namespace pc {
namespace {

constexpr Nanoseconds kMs = 1'000'000;

// A key of a typing script: a name of Keyboard::KeyCodeForName, or #hh for
// a raw make code (the keypad keys).
KeyCode ParseKey(std::string_view token) {
    // The digits after # are hexadecimal and the key is marked as not extended, so #48 is the
    // keypad key while the name "up" gives the same make code with an E0h prefix. The token must
    // not be empty, because front() is read unchecked.
    if (token.front() == '#') {
        return KeyCode{static_cast<std::uint8_t>(std::stoi(std::string(token.substr(1)), nullptr, 16)), false};
    }
    const auto key = Keyboard::KeyCodeForName(token);
    if (!key) throw std::invalid_argument("unknown key " + std::string(token));
    return *key;
}

// Types a script such as "+lshift a -lshift": +key presses, -key releases,
// a bare key is pressed and released; 20 ms pass after each step.
void Type(Machine& m, std::string_view script) {
    while (!script.empty()) {
        const std::size_t end = script.find(' ');
        const std::string_view token = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
        // Two spaces in a row, or a leading one, give an empty token, which has to be skipped
        // before front() is read.
        if (token.empty()) continue;
        const char action = token.front();
        const KeyCode key = ParseKey(action == '+' || action == '-' ? token.substr(1) : token);
        // A bare key passes both this test and the next, so it takes 40 ms; "+lshift a -lshift"
        // takes 20 + 40 + 20 = 80 ms.
        if (action != '-') {
            m.keyboard().pressKey(key.make, key.extended);
            m.spend(20 * kMs);
        }
        if (action != '+') {
            m.keyboard().releaseKey(key.make, key.extended);
            m.spend(20 * kMs);
        }
    }
}

// Drains the buffer as a program would. Each read is preceded by a poll because readKey on an
// empty buffer would wait for a key that never comes. The poll also discards keys that only the
// enhanced functions know, so these never show up in the result.
std::vector<std::uint16_t> ReadAll(Machine& m) {
    std::vector<std::uint16_t> words;
    while (m.biosKeyboard().keyAvailable()) words.push_back(m.biosKeyboard().readKey());
    return words;
}

// Presses a key at a set virtual time, as the host's scripted input does.
class ScheduledPress final : public TimedEvent {
public:
    ScheduledPress(Machine& m, Nanoseconds at, std::uint8_t make) : machine_(m), make_(make) {
        due = at;
        // The scheduler is handed this very object, so it must stay in place until fire has run;
        // the tests keep it as a local for their whole body. The key is pressed but not released.
        m.scheduler().add(*this);
    }
    void fire(Nanoseconds) override { machine_.keyboard().pressKey(make_); }

private:
    Machine& machine_;
    std::uint8_t make_;
};

struct BiosKeyboardTest : ::testing::Test {
    BiosKeyboardTest() { m.powerOn(); }
    Machine m;
};

TEST(BiosKeyboard, ScanCodesBecomeBufferWordsOfTheUsLayout) {
    struct Case {
        const char* script;
        std::vector<std::uint16_t> words;  // as INT 16h 00h returns them
    };
    // The high byte is the scan code and the low byte the ASCII code: 0x1E61 is key 1Eh with 'a'.
    // An empty list means that no key reaches the caller. Characters entered with Alt and the
    // keypad carry scan code 0: digits 6 and 5 make 65, which is 0x0041.
    const Case cases[] = {
        {"a", {0x1E61}},
        {"+lshift a -lshift", {0x1E41}},
        {"+rshift z -rshift", {0x2C5A}},
        {"+ctrl a -ctrl", {0x1E01}},
        {"+alt a -alt", {0x1E00}},
        {"+ctrl +alt a -alt -ctrl", {0x1E00}},
        {"capslock a", {0x1E41}},
        {"capslock +lshift a -lshift", {0x1E61}},
        {"capslock capslock a", {0x1E61}},
        {"capslock 1", {0x0231}},
        {"+lshift -lshift a s", {0x1E61, 0x1F73}},
        {"+rshift 1 -rshift", {0x0221}},
        {"+lshift 2 -lshift", {0x0340}},
        {"+ctrl 2 -ctrl", {0x0300}},
        {"+ctrl 1 -ctrl", {}},
        {"+alt 1 -alt", {0x7800}},
        {"+lshift = -lshift", {0x0D2B}},
        {"+lshift ; -lshift", {0x273A}},
        {"esc", {0x011B}},
        {"enter", {0x1C0D}},
        {"+ctrl enter -ctrl", {0x1C0A}},
        {"space", {0x3920}},
        {"backspace", {0x0E08}},
        {"+ctrl backspace -ctrl", {0x0E7F}},
        {"tab", {0x0F09}},
        {"+lshift tab -lshift", {0x0F00}},
        {"f1", {0x3B00}},
        {"+lshift f1 -lshift", {0x5400}},
        {"+ctrl f1 -ctrl", {0x5E00}},
        {"+alt f10 -alt", {0x7100}},
        {"#48", {0x4800}},
        {"numlock #48", {0x4838}},
        {"numlock +lshift #48 -lshift", {0x4800}},
        {"#4a", {0x4A2D}},
        {"+alt #4d #4c -alt", {0x0041}},      // Alt + keypad 6 5: 'A'
        {"+alt #4f #4c #49 -alt", {0x009F}},  // 159
        {"up", {0x4800}},
        {"+lshift up -lshift", {0x4800}},
        {"+ctrl left -ctrl", {0x7300}},
        {"+ctrl pageup -ctrl", {0x8400}},
        {"delete", {0x5300}},
        {"kpenter", {0x1C0D}},
        {"kpslash", {0x352F}},
        {"+rctrl c -rctrl", {0x2E03}},
        {"+ralt x -ralt", {0x2D00}},
        // Keys only the enhanced functions know are dropped by 00h and 01h.
        {"f11", {}},
        {"+alt esc -alt", {}},
        {"+ctrl up -ctrl", {}},
        {"+alt up -alt", {}},
        {"f12 b", {0x3062}},
    };
    for (const Case& c : cases) {
        // A new machine for each case keeps lock states and leftover keys from leaking into the
        // next one.
        Machine machine;
        machine.powerOn();
        Type(machine, c.script);
        EXPECT_EQ(ReadAll(machine), c.words) << c.script;
        // The mask keeps only the shift, ctrl and alt bits; a case such as "capslock a" rightly
        // ends with its lock bit, 40h, still on.
        EXPECT_EQ(machine.memory().bda8(bda::kKeyboardFlags) & 0x0F, 0) << c.script << ": shift keys released";
    }
}

TEST_F(BiosKeyboardTest, GreyKeysAreStoredAsTheEnhancedBiosStoresThem) {
    Type(m, "up kpenter");
    // Nothing has been removed yet, so the head still points at the first key. It is an offset in
    // segment 40h and can be passed to bda16 as it is.
    const std::uint16_t head = m.memory().bda16(bda::kKeyboardHead);
    EXPECT_EQ(m.memory().bda16(head), 0x48E0);
    EXPECT_EQ(m.memory().bda16(static_cast<std::uint16_t>(head + 2)), 0xE00D);
    EXPECT_EQ(m.biosKeyboard().keyAvailable(), 0x4800) << "01h gives the white twin";
}

TEST_F(BiosKeyboardTest, ChainedHandlerSeesEveryCodeAndTheBufferStillFills) {
    struct Chain {
        FarPtr previous;
        std::vector<std::uint8_t> codes;
        std::uint8_t isrAfterChain = 0;
    } chain{m.memory().vector(0x09), {}, 0};
    // The handler reads port 60h before chaining, and the BIOS handler must still find the same
    // code there. The call pushes the flags as an interrupt would, so the BIOS handler's IRET
    // comes back here. It then repeats the acknowledge at 61h and the EOI.
    m.memory().setVector(0x09,
                         m.cpu().defineCode(
                             [](Machine& machine, void* ctx) {
                                 auto& c = *static_cast<Chain*>(ctx);
                                 c.codes.push_back(machine.in8(0x60));
                                 machine.cpu().callFarWithFlags(c.previous);
                                 c.isrAfterChain = machine.pic().isr();
                                 const std::uint8_t b = machine.in8(0x61);
                                 machine.out8(0x61, static_cast<std::uint8_t>(b | 0x80));
                                 machine.out8(0x61, b);
                                 machine.out8(0x20, 0x20);
                             },
                             &chain));
    Type(m, "h +lshift i -lshift up esc");
    // A release is the make code with bit 7 set, 23h then A3h for h. The grey up key sends E0h as
    // a code of its own before both press and release, so it accounts for four entries.
    EXPECT_EQ(chain.codes,
              (std::vector<std::uint8_t>{0x23, 0xA3, 0x2A, 0x17, 0x97, 0xAA, 0xE0, 0x48, 0xE0, 0xC8, 0x01, 0x81}));
    EXPECT_EQ(ReadAll(m), (std::vector<std::uint16_t>{0x2368, 0x1749, 0x4800, 0x011B}));
    EXPECT_EQ(chain.isrAfterChain, 0) << "the BIOS sent its EOI; the second one is harmless";
    EXPECT_EQ(m.pic().isr(), 0);
    EXPECT_EQ(m.in8(0x61) & 0x80, 0);
}

TEST_F(BiosKeyboardTest, BufferHoldsFifteenKeysAndDropsTheRest) {
    // Twenty keys are typed and a to o survive: one of the 16 slots stays free, so that equal head
    // and tail can only mean an empty buffer.
    Type(m, "a b c d e f g h i j k l m n o p q r s t");
    std::vector<std::uint16_t> expected;
    for (const char* letter : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"}) {
        const std::uint8_t make = *Keyboard::MakeCodeForName(letter);
        expected.push_back(static_cast<std::uint16_t>(make << 8 | (letter[0] & 0xFF)));
    }
    EXPECT_EQ(ReadAll(m), expected);
    // The ring wraps: keep typing and reading around it.
    for (int round = 0; round < 3; ++round) {
        // After 15 reads the head is at 1Eh + 30 = 3Ch, the last slot, so the first round already
        // crosses the end: x lands at 3Ch, y at 1Eh and z at 20h.
        Type(m, "x y z");
        EXPECT_EQ(ReadAll(m), (std::vector<std::uint16_t>{0x2D78, 0x1579, 0x2C7A})) << round;
    }
    EXPECT_EQ(m.memory().bda16(bda::kKeyboardHead), m.memory().bda16(bda::kKeyboardTail));
}

TEST_F(BiosKeyboardTest, ReadKeyWaitsForAKeyWhileTimeGoesOn) {
    ScheduledPress press(m, 2'500 * kMs, 0x39);
    m.cpu().cli();  // the BIOS enables interrupts while it waits
    EXPECT_EQ(m.biosKeyboard().readKey(), 0x3920);
    EXPECT_GE(m.now(), 2'500 * kMs);
    EXPECT_LT(m.now(), 2'501 * kMs);
    EXPECT_FALSE(m.cpu().interruptsEnabled()) << "the caller's flags come back";
    // The timer ticks about 18.2 times a second, so 2.5 s give some 45 ticks.
    EXPECT_GT(m.memory().bda32(bda::kTickCount), 40u) << "the timer ticked meanwhile";
    EXPECT_EQ(m.biosKeyboard().keyAvailable(), std::nullopt) << "the key was removed";
}

TEST_F(BiosKeyboardTest, PollingForAKeyCostsTheHostFewPollsAndEndsAtTheKey) {
    ScheduledPress press(m, 3'000 * kMs, 0x1C);
    int polls = 0;
    std::optional<std::uint16_t> key;
    while (!(key = m.biosKeyboard().keyAvailable())) ++polls;
    EXPECT_EQ(key, 0x1C0D);
    // Staying under 1,000 polls in 3 s means that an unsuccessful poll moves the clock on by more
    // than 3 ms on average.
    EXPECT_LT(polls, 1'000) << "3 s of 5 us polls would be 600,000";
    EXPECT_GE(m.now(), 3'000 * kMs);
    // Skipping ahead must not overshoot the key: it has to be seen within three BIOS calls, one
    // interrupt entry and 10 us of its press.
    EXPECT_LT(m.now() - 3'000 * kMs, 3 * m.profile().biosCallNs + m.profile().interruptEntryNs + 10'000);
    EXPECT_EQ(m.biosKeyboard().keyAvailable(), 0x1C0D) << "function 01h leaves the key";
    EXPECT_EQ(m.biosKeyboard().readKey(), 0x1C0D);
}

TEST_F(BiosKeyboardTest, ShiftFlagsFollowTheShiftAndLockKeys) {
    Type(m, "+lshift +ctrl");
    // Left shift is 02h and ctrl 04h. Below, right alt sets the common alt bit, 08h, which with
    // left shift makes 0Ah.
    EXPECT_EQ(m.biosKeyboard().shiftFlags(), 0x06);
    Type(m, "-ctrl +ralt");
    EXPECT_EQ(m.biosKeyboard().shiftFlags(), 0x0A);
    Type(m, "-ralt -lshift");
    EXPECT_EQ(m.biosKeyboard().shiftFlags(), 0x00);
    // Held for a second, caps lock repeats but toggles once.
    m.keyboard().pressKey(0x3A);
    m.spend(1'000 * kMs);
    m.keyboard().releaseKey(0x3A);
    m.spend(10 * kMs);
    EXPECT_EQ(m.biosKeyboard().shiftFlags(), 0x40);
    Type(m, "numlock scrolllock capslock");
    // Num lock, 20h, and scroll lock, 10h, are now on, while the second press of caps lock has
    // cleared its 40h.
    EXPECT_EQ(m.biosKeyboard().shiftFlags(), 0x30);
}

TEST_F(BiosKeyboardTest, InsertTogglesItsFlagOncePerPress) {
    m.keyboard().pressKey(0x52, true);
    m.spend(1'000 * kMs);  // typematic repeats of Insert are ignored
    m.keyboard().releaseKey(0x52, true);
    m.spend(10 * kMs);
    EXPECT_EQ(m.biosKeyboard().shiftFlags(), 0x80);
    // The repeats must not be stored either, so a whole second of holding leaves a single word.
    EXPECT_EQ(ReadAll(m), (std::vector<std::uint16_t>{0x5200}));
    Type(m, "insert");
    EXPECT_EQ(m.biosKeyboard().shiftFlags(), 0x00);
}

TEST_F(BiosKeyboardTest, PowerOnInstallsTheVectorsAndAnEmptyBuffer) {
    EXPECT_EQ(m.memory().vector(0x09), kBiosKeyboardEntry);
    EXPECT_EQ(m.memory().vector(0x16), kBiosKeyServiceEntry);
    EXPECT_EQ(m.memory().bda16(bda::kKeyboardHead), 0x1E);
    EXPECT_EQ(m.memory().bda16(bda::kKeyboardTail), 0x1E);
    EXPECT_EQ(m.memory().bda16(bda::kKeyboardBufferStart), 0x1E);
    // The end is one past the last word: 1Eh + 16 * 2 = 3Eh.
    EXPECT_EQ(m.memory().bda16(bda::kKeyboardBufferEnd), 0x3E);
    const Nanoseconds t0 = m.now();
    EXPECT_EQ(m.biosKeyboard().keyAvailable(), std::nullopt);
    EXPECT_EQ(m.now() - t0, m.profile().biosCallNs) << "a call charges the profile's BIOS cost";
}

}  // namespace
}  // namespace pc
