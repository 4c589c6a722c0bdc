// Machine profiles: what each reference machine charges for the things a
// program touches. All figures and their sources are in profile.cpp.
#pragma once

#include <span>
#include <string_view>

#include "pc/types.h"

namespace pc {

enum class CpuKind { I8088, I386DX, I486DX2 };

struct MachineProfile {
    std::string_view name;         // as given to --machine
    std::string_view description;  // one line for --help
    CpuKind cpu = CpuKind::I386DX;
    double cpuMhz = 40.0;

    // Costs in nanoseconds of virtual time.
    Nanoseconds portAccessNs = 0;      // one IN or OUT of a byte or word on the ISA bus
    Nanoseconds videoByteNs = 0;       // one byte written to or read from video memory
    Nanoseconds videoWordNs = 0;       // one 16-bit word to video memory
    Nanoseconds busyWaitRoundNs = 0;   // one round of a counted busy loop (NOP; LOOP)
    Nanoseconds interruptEntryNs = 0;  // INT/IRQ entry plus IRET
    std::int64_t memoryBytePs = 0;     // program memory moved by string instructions (REP MOVSW/STOSW), ps per byte
    std::int64_t byteLoopPs = 0;       // program memory moved one byte per loop round (load, test, store), ps per byte
    Nanoseconds biosCallNs = 0;        // a simple BIOS or DOS service (key test, get vector)
    Nanoseconds modeSetNs = 0;         // INT 10h 00h, a full mode set with memory clear

    bool hasAdlib = true;
    bool hasSoundBlaster = true;

    // 8086/8088/80186: PUSH SP stores the value after the decrement.
    bool pushSpStoresDecremented() const { return cpu == CpuKind::I8088; }
};

const MachineProfile& DefaultProfile();
// nullptr when no profile has that name.
const MachineProfile* FindProfile(std::string_view name);
std::span<const MachineProfile> AllProfiles();

}  // namespace pc
