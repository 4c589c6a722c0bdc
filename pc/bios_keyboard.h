// BIOS keyboard service: the INT 9 handler behind IRQ 1 and the INT 16h
// functions the programs use.
//
// INT 9 (F000:E987): reads the scan code at 60h, keeps the shift states,
// turns make codes into (scan code, ASCII) words with the US layout and
// stores them in the ring buffer of the BIOS data area; then acknowledges
// the keyboard at 61h and sends a non-specific EOI.
//
//  0040:0017  shift flags: 0 right shift, 1 left shift, 2 ctrl, 3 alt,
//             4 scroll lock, 5 num lock, 6 caps lock, 7 insert (on)
//  0040:0018  keys held: 0 left ctrl, 1 left alt, 4 scroll lock,
//             5 num lock, 6 caps lock, 7 insert
//  0040:0019  Alt + keypad digits entered so far
//  0040:001A  buffer head, 001C tail (offsets in segment 40h)
//  0040:001E  16 words up to 003D; 15 keys fit, a key that finds it full is lost
//  0040:0080  buffer start, 0082 end
//  0040:0096  bit 1 last code was E0h, 2 right ctrl, 3 right alt, 4 enhanced keyboard
//
// The grey keys are stored as an enhanced AT BIOS stores them (ASCII E0h,
// or scan code E0h for keypad Enter and /); functions 00h and 01h hand them
// out as their white twins and drop the keys only the enhanced functions
// know (F11, F12, Alt + punctuation, Ctrl + cursor keys ...).
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine_part.h"
#include "pc/types.h"

namespace pc {

class Machine;

constexpr FarPtr kBiosKeyboardEntry{0xE987, 0xF000};
constexpr FarPtr kBiosKeyServiceEntry{0xE82E, 0xF000};

class BiosKeyboard final : public MachinePart {
public:
    explicit BiosKeyboard(Machine& machine) : machine_(machine) {}
    void powerOn() override;  // empty buffer, shift flags clear, INT 9 and INT 16h installed

    // INT 16h function 01h: the next key, which stays in the buffer.
    std::optional<std::uint16_t> keyAvailable();
    // INT 16h function 00h: removes and returns the next key; waits for one
    // (with interrupts enabled, as the BIOS does) while the buffer is empty.
    std::uint16_t readKey();
    // INT 16h function 02h: the shift flags at 0040:0017.
    std::uint8_t shiftFlags();

private:
    static void Int9(Machine& machine, void* self);
    static void Int16(Machine& machine, void* self);

    // What INT 9 does with one scan code, between reading 60h and the acknowledge.
    void processScanCode(std::uint8_t code);
    // Shift, ctrl, alt and the lock keys.
    void updateShiftState(std::uint8_t make, bool extended, bool pressed);
    // The next key for functions 00h/01h, dropping keys they do not know.
    std::optional<std::uint16_t> nextStandardKey();
    void removeKey();
    void storeKey(std::uint16_t word);

    Machine& machine_;
};

}  // namespace pc
