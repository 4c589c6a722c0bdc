// The parts of the processor that programs on this machine see: the
// interrupt flag, software interrupts and far calls through the vector
// table, counted busy-wait loops and the PUSH SP quirk that tells an 8086
// from an 80286.
//
// Code is C++: a vector holds a far address, and the addresses that code
// lives at are defined here, each mapped to a function and its context.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/types.h"

namespace pc {

class Machine;

using CodeFunction = void (*)(Machine& machine, void* context);

// FLAGS register bits that matter here.
constexpr std::uint16_t kFlagInterrupt = 0x0200;

class Cpu {
public:
    explicit Cpu(Machine& machine) : machine_(machine) {}

    // CLI / STI. STI lets a pending interrupt in at once.
    void cli();
    void sti();
    bool interruptsEnabled() const { return (flags_ & kFlagInterrupt) != 0; }

    // PUSHF and POPF: the flags word, bit 9 the interrupt flag.
    std::uint16_t saveFlags() const { return flags_; }
    void restoreFlags(std::uint16_t flags);

    // A counted empty loop of `rounds` iterations (NOP; LOOP), charged by the
    // profile. The one way to busy-wait: an empty C++ loop costs no time.
    void busyWait(std::uint32_t rounds);

    // PUSH SP followed by POP: returns the value that was pushed. An 80286
    // or later pushes SP as it was before the push, older processors the
    // decremented value.
    std::uint16_t pushSpAndPop() const;
    std::uint16_t stackPointer() const { return stackPointer_; }

    // Gives `fn` (with `context`) a far address in program code, so that a
    // vector can point at it. The same pair always gets the same address.
    FarPtr defineCode(CodeFunction fn, void* context);
    // Places `fn` at a fixed address (BIOS ROM entry points).
    void defineCodeAt(FarPtr address, CodeFunction fn, void* context);
    bool isCode(FarPtr address) const { return find(address) != nullptr; }

    // INT n: flags pushed, IF cleared, handler at vector n, IRET.
    void softwareInterrupt(std::uint8_t n);
    // PUSHF; CALL FAR target: how a handler calls the one it replaced. The
    // flags are pushed as they are; the called handler's IRET restores them.
    void callFarWithFlags(FarPtr target);
    // Hardware interrupt entry, used by the machine when the PIC delivers.
    void hardwareInterrupt(std::uint8_t vector);

private:
    struct CodeEntry {
        FarPtr address;
        CodeFunction fn = nullptr;
        void* context = nullptr;
    };
    const CodeEntry* find(FarPtr address) const;
    void enter(FarPtr target, bool clearInterruptFlag, bool chargeEntry);

    Machine& machine_;
    std::uint16_t flags_ = 0x0002;
    std::uint16_t stackPointer_ = 0xFFFE;

    static constexpr std::size_t kCodeCapacity = 64;
    static constexpr std::uint16_t kProgramCodeSegment = 0x1000;
    std::array<CodeEntry, kCodeCapacity> code_{};
    std::size_t codeCount_ = 0;
    std::uint16_t nextProgramOffset_ = 0x0100;
};

}  // namespace pc
