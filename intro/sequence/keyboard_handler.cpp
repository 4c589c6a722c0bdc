#include "intro/sequence/keyboard_handler.h"

#include <cstdint>

#include "intro/intro.h"
#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace intro {
namespace {

constexpr std::uint8_t kKeyboardVector = 0x09;
constexpr std::uint16_t kKeyboardData = 0x60;
constexpr std::uint16_t kSystemControl = 0x61;  // bit 7: keyboard acknowledge
constexpr std::uint16_t kPicCommand = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;  // non-specific
constexpr std::uint8_t kEscapePressed = 0x01;

// Entered by IRQ 1 only, with interrupts disabled.
void KeyboardInterrupt(pc::Machine& machine, void* context) {
    Intro& intro = *static_cast<Intro*>(context);
    machine.cpu().cli();
    const std::uint8_t scanCode = machine.in8(kKeyboardData);
    // The previous handler sees the same key: it fills the BIOS buffer and
    // keeps the shift states.
    machine.cpu().callFarWithFlags(intro.sequence.keyboard.previousKeyboardHandler);
    // Acknowledge the keyboard and the interrupt controller whatever the
    // previous handler has done already.
    const std::uint8_t control = machine.in8(kSystemControl);
    machine.out8(kSystemControl, static_cast<std::uint8_t>(control | 0x80));
    machine.out8(kSystemControl, control);
    machine.out8(kPicCommand, kEndOfInterrupt);
    if (scanCode == kEscapePressed) intro.sequence.sequencer.sceneEnd = 1;
    // IRET restores the interrupt flag.
}

}  // namespace

void InstallKeyboardHandler(Intro& intro) {
    pc::Machine& machine = intro.machine;
    intro.sequence.keyboard.previousKeyboardHandler = machine.dos().getVector(kKeyboardVector);
    machine.dos().setVector(kKeyboardVector, machine.cpu().defineCode(&KeyboardInterrupt, &intro));
}

void RestoreKeyboardHandler(Intro& intro) {
    intro.machine.dos().setVector(kKeyboardVector, intro.sequence.keyboard.previousKeyboardHandler);
}

void FlushKeyboard(Intro& intro) {
    pc::BiosKeyboard& bios = intro.machine.biosKeyboard();
    while (bios.keyAvailable()) bios.readKey();
}

}  // namespace intro
