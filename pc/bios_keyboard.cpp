#include "pc/bios_keyboard.h"

#include <array>
#include <stdexcept>

#include "pc/machine.h"

namespace pc {
namespace {

// Data area bytes beyond the ones memory.h names.
constexpr std::uint16_t kAltKeypadEntry = 0x19;
constexpr std::uint16_t kKeyboardStatus3 = 0x96;
constexpr std::uint16_t kKeyboardLeds = 0x97;

// 0040:0017
constexpr std::uint8_t kRightShift = 0x01;
constexpr std::uint8_t kLeftShift = 0x02;
constexpr std::uint8_t kCtrl = 0x04;
constexpr std::uint8_t kAlt = 0x08;
constexpr std::uint8_t kScrollLock = 0x10;
constexpr std::uint8_t kNumLock = 0x20;
constexpr std::uint8_t kCapsLock = 0x40;
constexpr std::uint8_t kInsert = 0x80;
// 0040:0018 (held keys; the lock bits are those of 0017)
constexpr std::uint8_t kLeftCtrlHeld = 0x01;
constexpr std::uint8_t kLeftAltHeld = 0x02;
// 0040:0096
constexpr std::uint8_t kLastWasE0 = 0x02;
constexpr std::uint8_t kRightCtrlHeld = 0x04;
constexpr std::uint8_t kRightAltHeld = 0x08;
constexpr std::uint8_t kEnhancedKeyboard = 0x10;

constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kExtendedPrefix = 0xE0;

enum class KeyKind : std::uint8_t { Plain, Letter, Keypad };

// What a key stores (scan code << 8 | ASCII) alone and with shift, ctrl
// or alt held; 0: nothing. Letters follow caps lock, the keypad num lock.
struct KeyWords {
    std::uint16_t normal = 0;
    std::uint16_t shift = 0;
    std::uint16_t ctrl = 0;
    std::uint16_t alt = 0;
    KeyKind kind = KeyKind::Plain;
};

constexpr KeyWords Letter(std::uint16_t normal, std::uint16_t shift, std::uint16_t ctrl, std::uint16_t alt) {
    return {normal, shift, ctrl, alt, KeyKind::Letter};
}
constexpr KeyWords Pad(std::uint16_t normal, std::uint16_t shift, std::uint16_t ctrl) {
    return {normal, shift, ctrl, 0, KeyKind::Keypad};
}

// US layout, make codes 00h-58h. Shift, ctrl, alt and the lock keys are
// handled before the table and have no words.
constexpr std::array<KeyWords, 0x59> kKeys{{
    {},                                      // 00
    {0x011B, 0x011B, 0x011B, 0x0100},        // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},             // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},        // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},             // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},             // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},             // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},        // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},             // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},             // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},             // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},             // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},        // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},             // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},        // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},        // 0F Tab
    Letter(0x1071, 0x1051, 0x1011, 0x1000),  // 10 q
    Letter(0x1177, 0x1157, 0x1117, 0x1100),  // 11 w
    Letter(0x1265, 0x1245, 0x1205, 0x1200),  // 12 e
    Letter(0x1372, 0x1352, 0x1312, 0x1300),  // 13 r
    Letter(0x1474, 0x1454, 0x1414, 0x1400),  // 14 t
    Letter(0x1579, 0x1559, 0x1519, 0x1500),  // 15 y
    Letter(0x1675, 0x1655, 0x1615, 0x1600),  // 16 u
    Letter(0x1769, 0x1749, 0x1709, 0x1700),  // 17 i
    Letter(0x186F, 0x184F, 0x180F, 0x1800),  // 18 o
    Letter(0x1970, 0x1950, 0x1910, 0x1900),  // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},        // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},        // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},        // 1C Enter
    {},                                      // 1D Ctrl
    Letter(0x1E61, 0x1E41, 0x1E01, 0x1E00),  // 1E a
    Letter(0x1F73, 0x1F53, 0x1F13, 0x1F00),  // 1F s
    Letter(0x2064, 0x2044, 0x2004, 0x2000),  // 20 d
    Letter(0x2166, 0x2146, 0x2106, 0x2100),  // 21 f
    Letter(0x2267, 0x2247, 0x2207, 0x2200),  // 22 g
    Letter(0x2368, 0x2348, 0x2308, 0x2300),  // 23 h
    Letter(0x246A, 0x244A, 0x240A, 0x2400),  // 24 j
    Letter(0x256B, 0x254B, 0x250B, 0x2500),  // 25 k
    Letter(0x266C, 0x264C, 0x260C, 0x2600),  // 26 l
    {0x273B, 0x273A, 0, 0x2700},             // 27 ; :
    {0x2827, 0x2822, 0, 0x2800},             // 28 ' "
    {0x2960, 0x297E, 0, 0x2900},             // 29 ` ~
    {},                                      // 2A left shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},        // 2B \ |
    Letter(0x2C7A, 0x2C5A, 0x2C1A, 0x2C00),  // 2C z
    Letter(0x2D78, 0x2D58, 0x2D18, 0x2D00),  // 2D x
    Letter(0x2E63, 0x2E43, 0x2E03, 0x2E00),  // 2E c
    Letter(0x2F76, 0x2F56, 0x2F16, 0x2F00),  // 2F v
    Letter(0x3062, 0x3042, 0x3002, 0x3000),  // 30 b
    Letter(0x316E, 0x314E, 0x310E, 0x3100),  // 31 n
    Letter(0x326D, 0x324D, 0x320D, 0x3200),  // 32 m
    {0x332C, 0x333C, 0, 0x3300},             // 33 , <
    {0x342E, 0x343E, 0, 0x3400},             // 34 . >
    {0x352F, 0x353F, 0, 0x3500},             // 35 / ?
    {},                                      // 36 right shift
    {0x372A, 0x372A, 0x9600, 0x3700},        // 37 keypad *
    {},                                      // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},        // 39 space
    {},                                      // 3A caps lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},        // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},        // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},        // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},        // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},        // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},        // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},        // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},        // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},        // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},        // 44 F10
    {},                                      // 45 num lock
    {},                                      // 46 scroll lock
    Pad(0x4700, 0x4737, 0x7700),             // 47 keypad 7 Home
    Pad(0x4800, 0x4838, 0x8D00),             // 48 keypad 8 Up
    Pad(0x4900, 0x4939, 0x8400),             // 49 keypad 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},        // 4A keypad -
    Pad(0x4B00, 0x4B34, 0x7300),             // 4B keypad 4 Left
    Pad(0, 0x4C35, 0x8F00),                  // 4C keypad 5
    Pad(0x4D00, 0x4D36, 0x7400),             // 4D keypad 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},        // 4E keypad +
    Pad(0x4F00, 0x4F31, 0x7500),             // 4F keypad 1 End
    Pad(0x5000, 0x5032, 0x9100),             // 50 keypad 2 Down
    Pad(0x5100, 0x5133, 0x7600),             // 51 keypad 3 PgDn
    Pad(0x5200, 0x5230, 0x9200),             // 52 keypad 0 Ins
    Pad(0x5300, 0x532E, 0x9300),             // 53 keypad . Del
    {},                                      // 54 SysRq
    {},                                      // 55
    {},                                      // 56 (not on the US keyboard)
    {0x8500, 0x8700, 0x8900, 0x8B00},        // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},        // 58 F12
}};

// The grey keys, sent after E0h.
struct GreyKey {
    std::uint8_t make = 0;
    KeyWords words;
};
constexpr std::array<GreyKey, 12> kGreyKeys{{
    {0x1C, {0xE00D, 0xE00D, 0xE00A, 0xA600}},  // keypad Enter
    {0x35, {0xE02F, 0xE02F, 0x9500, 0xA400}},  // keypad /
    {0x47, {0x47E0, 0x47E0, 0x77E0, 0x9700}},  // Home
    {0x48, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},  // Up
    {0x49, {0x49E0, 0x49E0, 0x84E0, 0x9900}},  // PgUp
    {0x4B, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},  // Left
    {0x4D, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},  // Right
    {0x4F, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},  // End
    {0x50, {0x50E0, 0x50E0, 0x91E0, 0xA000}},  // Down
    {0x51, {0x51E0, 0x51E0, 0x76E0, 0xA100}},  // PgDn
    {0x52, {0x52E0, 0x52E0, 0x92E0, 0xA200}},  // Insert
    {0x53, {0x53E0, 0x53E0, 0x93E0, 0xA300}},  // Delete
}};

// Keys with ASCII 0 that only the enhanced functions (10h, 11h) return.
bool EnhancedOnly(std::uint8_t scan) {
    switch (scan) {
        case 0x01:
        case 0x0E:
        case 0x1A:
        case 0x1B:
        case 0x1C:
        case 0x27:
        case 0x28:
        case 0x29:
        case 0x2B:
        case 0x33:
        case 0x34:
        case 0x35:
        case 0x37:
        case 0x4A:
        case 0x4C:
        case 0x4E:
            return true;
        default:
            return scan > 0x84;
    }
}

// The digit of a keypad key for Alt + keypad entry, or -1.
int KeypadDigit(std::uint8_t make) {
    switch (make) {
        case 0x52:
            return 0;
        case 0x4F:
            return 1;
        case 0x50:
            return 2;
        case 0x51:
            return 3;
        case 0x4B:
            return 4;
        case 0x4C:
            return 5;
        case 0x4D:
            return 6;
        case 0x47:
            return 7;
        case 0x48:
            return 8;
        case 0x49:
            return 9;
        default:
            return -1;
    }
}

std::uint16_t PickWord(const KeyWords& key, std::uint8_t flags) {
    if (flags & kAlt) return key.alt;
    if (flags & kCtrl) return key.ctrl;
    bool shifted = (flags & (kLeftShift | kRightShift)) != 0;
    if (key.kind == KeyKind::Letter && (flags & kCapsLock)) shifted = !shifted;
    if (key.kind == KeyKind::Keypad && (flags & kNumLock)) shifted = !shifted;
    return shifted ? key.shift : key.normal;
}

}  // namespace

void BiosKeyboard::powerOn() {
    Memory& mem = machine_.memory();
    for (std::uint16_t offset = bda::kKeyboardFlags; offset < bda::kKeyboardBuffer + 32; ++offset)
        mem.setBda8(offset, 0);
    mem.setBda16(bda::kKeyboardHead, bda::kKeyboardBuffer);
    mem.setBda16(bda::kKeyboardTail, bda::kKeyboardBuffer);
    mem.setBda16(bda::kKeyboardBufferStart, bda::kKeyboardBuffer);
    mem.setBda16(bda::kKeyboardBufferEnd, bda::kKeyboardBuffer + 32);
    mem.setBda8(kKeyboardStatus3, kEnhancedKeyboard);
    mem.setBda8(kKeyboardLeds, 0);
    machine_.cpu().defineCodeAt(kBiosKeyboardEntry, &BiosKeyboard::Int9, this);
    machine_.cpu().defineCodeAt(kBiosKeyServiceEntry, &BiosKeyboard::Int16, this);
    mem.setVector(0x09, kBiosKeyboardEntry);
    mem.setVector(0x16, kBiosKeyServiceEntry);
}

void BiosKeyboard::Int9(Machine& machine, void* self) {
    const std::uint8_t code = machine.in8(0x60);
    machine.spend(machine.profile().biosCallNs);
    static_cast<BiosKeyboard*>(self)->processScanCode(code);
    // Acknowledge the keyboard: 61h bit 7 pulsed.
    const std::uint8_t portB = machine.in8(0x61);
    machine.out8(0x61, static_cast<std::uint8_t>(portB | 0x80));
    machine.out8(0x61, portB);
    machine.out8(0x20, 0x20);  // non-specific EOI
}

void BiosKeyboard::Int16(Machine&, void*) {
    // The programs call keyAvailable(), readKey() and shiftFlags(); the
    // vector only has to point into the ROM.
    throw std::logic_error("INT 16h entered through its vector: call BiosKeyboard's functions");
}

void BiosKeyboard::processScanCode(std::uint8_t code) {
    Memory& mem = machine_.memory();
    const std::uint8_t status3 = mem.bda8(kKeyboardStatus3);
    if (code == kExtendedPrefix) {
        mem.setBda8(kKeyboardStatus3, static_cast<std::uint8_t>(status3 | kLastWasE0));
        return;
    }
    mem.setBda8(kKeyboardStatus3, static_cast<std::uint8_t>(status3 & ~kLastWasE0));
    const bool extended = (status3 & kLastWasE0) != 0;
    const bool pressed = (code & kBreakBit) == 0;
    const auto make = static_cast<std::uint8_t>(code & ~kBreakBit);

    switch (make) {
        case 0x1D:
        case 0x2A:
        case 0x36:
        case 0x38:
        case 0x3A:
        case 0x45:
        case 0x46:
            updateShiftState(make, extended, pressed);
            return;
        default:
            break;
    }
    const std::uint8_t flags = mem.bda8(bda::kKeyboardFlags);
    const std::uint8_t held = mem.bda8(bda::kKeyboardFlags2);
    const KeyWords* key = nullptr;
    if (extended) {
        for (const GreyKey& grey : kGreyKeys) {
            if (grey.make == make) key = &grey.words;
        }
    } else if (make < kKeys.size()) {
        key = &kKeys[make];
    }
    if (key == nullptr) return;

    // Insert toggles its flag once per press; its typematic repeats are ignored.
    const bool insertKey =
        make == 0x52 && (extended || PickWord(*key, static_cast<std::uint8_t>(flags & ~(kCtrl | kAlt))) == 0x5200);
    if (!pressed) {
        if (make == 0x52) mem.setBda8(bda::kKeyboardFlags2, static_cast<std::uint8_t>(held & ~kInsert));
        return;
    }
    if (!extended && (flags & kAlt) && !(flags & kCtrl)) {
        const int digit = KeypadDigit(make);
        if (digit >= 0) {
            const int value = mem.bda8(kAltKeypadEntry) * 10 + digit;
            mem.setBda8(kAltKeypadEntry, static_cast<std::uint8_t>(value));
            return;
        }
    }
    if (insertKey && !(flags & (kCtrl | kAlt))) {
        if (held & kInsert) return;  // a typematic repeat of Insert
        mem.setBda8(bda::kKeyboardFlags, static_cast<std::uint8_t>(flags ^ kInsert));
        mem.setBda8(bda::kKeyboardFlags2, static_cast<std::uint8_t>(held | kInsert));
    }
    const std::uint16_t word = PickWord(*key, flags);
    if (word != 0) storeKey(word);
}

void BiosKeyboard::updateShiftState(std::uint8_t make, bool extended, bool pressed) {
    Memory& mem = machine_.memory();
    std::uint8_t flags = mem.bda8(bda::kKeyboardFlags);
    std::uint8_t held = mem.bda8(bda::kKeyboardFlags2);
    std::uint8_t status3 = mem.bda8(kKeyboardStatus3);
    const auto set = [pressed](std::uint8_t& byte, std::uint8_t bit) {
        byte = static_cast<std::uint8_t>(pressed ? byte | bit : byte & ~bit);
    };
    switch (make) {
        case 0x2A:
        case 0x36:
            if (extended) return;  // the shift codes the keyboard wraps around grey keys
            set(flags, make == 0x2A ? kLeftShift : kRightShift);
            break;
        case 0x1D:
            set(extended ? status3 : held, extended ? kRightCtrlHeld : kLeftCtrlHeld);
            flags = static_cast<std::uint8_t>((held & kLeftCtrlHeld) || (status3 & kRightCtrlHeld) ? flags | kCtrl
                                                                                                   : flags & ~kCtrl);
            break;
        case 0x38: {
            set(extended ? status3 : held, extended ? kRightAltHeld : kLeftAltHeld);
            const bool altHeld = (held & kLeftAltHeld) || (status3 & kRightAltHeld);
            flags = static_cast<std::uint8_t>(altHeld ? flags | kAlt : flags & ~kAlt);
            if (!altHeld) {
                // Alt released: a number typed on the keypad becomes a character.
                const std::uint8_t entered = mem.bda8(kAltKeypadEntry);
                mem.setBda8(kAltKeypadEntry, 0);
                if (entered != 0) storeKey(entered);
            }
            break;
        }
        default: {  // caps, num and scroll lock toggle once per press
            const std::uint8_t bit = make == 0x3A ? kCapsLock : make == 0x45 ? kNumLock : kScrollLock;
            if (pressed && !(held & bit)) flags ^= bit;
            set(held, bit);
            break;
        }
    }
    mem.setBda8(bda::kKeyboardFlags, flags);
    mem.setBda8(bda::kKeyboardFlags2, held);
    mem.setBda8(kKeyboardStatus3, status3);
}

void BiosKeyboard::storeKey(std::uint16_t word) {
    Memory& mem = machine_.memory();
    const std::uint16_t tail = mem.bda16(bda::kKeyboardTail);
    auto next = static_cast<std::uint16_t>(tail + 2);
    if (next >= mem.bda16(bda::kKeyboardBufferEnd)) next = mem.bda16(bda::kKeyboardBufferStart);
    if (next == mem.bda16(bda::kKeyboardHead)) return;  // full: the key is lost
    mem.setBda16(tail, word);
    mem.setBda16(bda::kKeyboardTail, next);
}

void BiosKeyboard::removeKey() {
    Memory& mem = machine_.memory();
    auto head = static_cast<std::uint16_t>(mem.bda16(bda::kKeyboardHead) + 2);
    if (head >= mem.bda16(bda::kKeyboardBufferEnd)) head = mem.bda16(bda::kKeyboardBufferStart);
    mem.setBda16(bda::kKeyboardHead, head);
}

std::optional<std::uint16_t> BiosKeyboard::nextStandardKey() {
    Memory& mem = machine_.memory();
    while (mem.bda16(bda::kKeyboardHead) != mem.bda16(bda::kKeyboardTail)) {
        const std::uint16_t word = mem.bda16(mem.bda16(bda::kKeyboardHead));
        auto scan = static_cast<std::uint8_t>(word >> 8);
        auto ascii = static_cast<std::uint8_t>(word);
        if (scan == 0xE0) {
            scan = ascii == 0x2F ? 0x35 : 0x1C;  // keypad / and Enter
        } else if (ascii == 0xE0 && scan != 0) {
            ascii = 0;  // grey cursor keys
        }
        if (ascii == 0 && EnhancedOnly(scan)) {
            removeKey();
            continue;
        }
        return static_cast<std::uint16_t>(scan << 8 | ascii);
    }
    return std::nullopt;
}

std::optional<std::uint16_t> BiosKeyboard::keyAvailable() {
    machine_.noteServiceCall({"int 16", "ah=01"});
    Cpu& cpu = machine_.cpu();
    const std::uint16_t flags = cpu.saveFlags();
    cpu.sti();
    const Nanoseconds cost = machine_.profile().biosCallNs;
    machine_.spend(cost);
    const auto key = nextStandardKey();
    cpu.restoreFlags(flags);
    // The answer can only change through an interrupt, that is at the next
    // scheduled event: a loop that only polls skips ahead to it.
    machine_.skipIdenticalPolls(this, key ? 0x10000u | *key : 0u, cost, machine_.scheduler().nextDue());
    return key;
}

std::uint16_t BiosKeyboard::readKey() {
    machine_.noteServiceCall({"int 16", "ah=00"});
    Cpu& cpu = machine_.cpu();
    const std::uint16_t flags = cpu.saveFlags();
    cpu.sti();
    machine_.spend(machine_.profile().biosCallNs);
    for (;;) {
        if (const auto key = nextStandardKey()) {
            removeKey();
            cpu.restoreFlags(flags);
            return *key;
        }
        const Nanoseconds next = machine_.scheduler().nextDue();
        if (next == kNever) throw std::logic_error("INT 16h: waiting for a key with nothing scheduled");
        machine_.advanceTo(next);
    }
}

std::uint8_t BiosKeyboard::shiftFlags() {
    machine_.noteServiceCall({"int 16", "ah=02"});
    machine_.spend(machine_.profile().biosCallNs);
    return machine_.memory().bda8(bda::kKeyboardFlags);
}

}  // namespace pc
