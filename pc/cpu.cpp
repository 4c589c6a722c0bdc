/*
 * Runs interrupt handlers and far calls as C++ functions: an address is looked up in a table of
 * code entries, the function there is called, and the flags held before the call are put back
 * afterwards. Interrupts and far calls share this one path and differ only in whether the
 * interrupt flag is cleared and entry time is charged. Code must be defined at an address before
 * anything jumps there.
 */
#include "pc/cpu.h"

#include <cstdio>
#include <stdexcept>

#include "pc/machine.h"

namespace pc {

void Cpu::cli() { flags_ = static_cast<std::uint16_t>(flags_ & ~kFlagInterrupt); }

void Cpu::sti() {
    flags_ |= kFlagInterrupt;
    machine_.deliverInterrupts();
}

// Pending interrupts are delivered only when the flag goes from clear to set, so the test has to
// come before flags_ is overwritten. Bit 1 is forced on: a word of 0x0000 is stored as 0x0002.
void Cpu::restoreFlags(std::uint16_t flags) {
    const bool enabling = !interruptsEnabled() && (flags & kFlagInterrupt) != 0;
    flags_ = static_cast<std::uint16_t>(flags | 0x0002);
    if (enabling) machine_.deliverInterrupts();
}

void Cpu::busyWait(std::uint32_t rounds) {
    machine_.spend(static_cast<Nanoseconds>(rounds) * machine_.profile().busyWaitRoundNs);
}

std::uint16_t Cpu::pushSpAndPop() const {
    return machine_.profile().pushSpStoresDecremented() ? static_cast<std::uint16_t>(stackPointer_ - 2) : stackPointer_;
}

FarPtr Cpu::defineCode(CodeFunction fn, void* context) {
    for (std::size_t i = 0; i < codeCount_; ++i) {
        // An entry that defineCodeAt placed in another segment is no match, so its function still
        // gets a program address of its own.
        if (code_[i].fn == fn && code_[i].context == context && code_[i].address.segment == kProgramCodeSegment) {
            return code_[i].address;
        }
    }
    const FarPtr address{nextProgramOffset_, kProgramCodeSegment};
    nextProgramOffset_ = static_cast<std::uint16_t>(nextProgramOffset_ + 0x10);
    defineCodeAt(address, fn, context);
    return address;
}

void Cpu::defineCodeAt(FarPtr address, CodeFunction fn, void* context) {
    for (std::size_t i = 0; i < codeCount_; ++i) {
        if (code_[i].address == address) {
            code_[i] = CodeEntry{address, fn, context};
            return;
        }
    }
    if (codeCount_ == kCodeCapacity) throw std::logic_error("cpu: too many code entry points");
    code_[codeCount_++] = CodeEntry{address, fn, context};
}

const Cpu::CodeEntry* Cpu::find(FarPtr address) const {
    for (std::size_t i = 0; i < codeCount_; ++i) {
        if (code_[i].address == address) return &code_[i];
    }
    return nullptr;
}

void Cpu::enter(FarPtr target, bool clearInterruptFlag, bool chargeEntry) {
    const CodeEntry* entry = find(target);
    if (entry == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "cpu: jump to %04X:%04X, where no code is", target.segment, target.offset);
        throw std::runtime_error(text);
    }
    // Taken before cli(), so that the return brings back the caller's interrupt flag whatever the
    // handler did to it.
    const std::uint16_t pushed = flags_;
    if (clearInterruptFlag) cli();
    if (chargeEntry) machine_.spend(machine_.profile().interruptEntryNs);
    entry->fn(machine_, entry->context);
    restoreFlags(pushed);  // IRET
}

void Cpu::softwareInterrupt(std::uint8_t n) { enter(machine_.memory().vector(n), true, true); }

void Cpu::callFarWithFlags(FarPtr target) { enter(target, false, false); }

void Cpu::hardwareInterrupt(std::uint8_t vector) { enter(machine_.memory().vector(vector), true, true); }

}  // namespace pc
