// The reference machines.
//
// Where the figures come from: instruction timings are the cycle counts of
// Intel's programmer's reference manuals for each processor (real mode),
// divided by the clock; bus figures are the ISA bus at 8.33 MHz (an 8-bit I/O
// cycle is 6 bus clocks with the default wait states, a 16-bit memory cycle 3
// clocks plus the card's wait states) and the VESA local bus at the processor
// clock. Video-memory throughput matches what period benchmarks reported for
// such cards: about 2.5 MB/s for a 16-bit ISA VGA of 1990 with REP MOVSW, 25 MB/s for a
// local-bus card, under 1 MB/s for an 8-bit card.
//
//                         386DX-40      486DX2-66      8088 4.77
//  port IN/OUT            800 ns        500 ns         2,500 ns   (instruction + ISA I/O cycle)
//  video byte             600 ns        60 ns          1,200 ns
//  video word (MOVSW)     800 ns        80 ns          2,400 ns   (8-bit card: two cycles)
//  busy-wait round        350 ns        120 ns         4,190 ns   (NOP 3 + LOOP 11 / 1+7 / 3+17 cycles)
//  interrupt entry+IRET   1,500 ns      675 ns         15,700 ns  (INT 37+IRET 22 / 30+15 / 51+24 cycles)
//  program memory byte    50 ns         22.5 ns        2,600 ns   (REP MOVSW per word: 4 / 3 / 25 cycles, 8088 with
//                                                                  two 8-bit bus cycles per word)
//  byte loop, per byte    625 ns        285 ns         12,600 ns  (LODSB 5/5/12, CMP 2/1/4, Jcc not taken 3/1/4,
//                                                                  STOSB 4/5/11, LOOP 11/7/17: 25 / 19 / 48-60 cycles)
//  simple BIOS/DOS call   5 us          2 us           60 us      (about 100-200 instructions)
//  video mode set         20 ms         5 ms           60 ms      (register load plus memory clear)
#include "pc/profile.h"

#include <array>

namespace pc {
namespace {

constexpr std::array<MachineProfile, 3> kProfiles{{
    {
        .name = "386dx40",
        .description = "386DX-40, 16-bit ISA VGA, AdLib, Sound Blaster (default)",
        .cpu = CpuKind::I386DX,
        .cpuMhz = 40.0,
        .portAccessNs = 800,
        .videoByteNs = 600,
        .videoWordNs = 800,
        .busyWaitRoundNs = 350,
        .interruptEntryNs = 1'500,
        .memoryBytePs = 50'000,
        .byteLoopPs = 625'000,
        .biosCallNs = 5'000,
        .modeSetNs = 20'000'000,
        .hasAdlib = true,
        .hasSoundBlaster = true,
    },
    {
        .name = "486dx2-66",
        .description = "486DX2-66, local-bus VGA, AdLib, Sound Blaster",
        .cpu = CpuKind::I486DX2,
        .cpuMhz = 66.67,
        .portAccessNs = 500,
        .videoByteNs = 60,
        .videoWordNs = 80,
        .busyWaitRoundNs = 120,
        .interruptEntryNs = 675,
        .memoryBytePs = 22'500,
        .byteLoopPs = 285'000,
        .biosCallNs = 2'000,
        .modeSetNs = 5'000'000,
        .hasAdlib = true,
        .hasSoundBlaster = true,
    },
    {
        .name = "8088",
        .description = "8088 at 4.77 MHz (before the 80286), 8-bit VGA, AdLib, Sound Blaster",
        .cpu = CpuKind::I8088,
        .cpuMhz = 4.77,
        .portAccessNs = 2'500,
        .videoByteNs = 1'200,
        .videoWordNs = 2'400,
        .busyWaitRoundNs = 4'190,
        .interruptEntryNs = 15'700,
        .memoryBytePs = 2'600'000,
        .byteLoopPs = 12'600'000,
        .biosCallNs = 60'000,
        .modeSetNs = 60'000'000,
        .hasAdlib = true,
        .hasSoundBlaster = true,
    },
}};

}  // namespace

const MachineProfile& DefaultProfile() { return kProfiles[0]; }

const MachineProfile* FindProfile(std::string_view name) {
    for (const auto& p : kProfiles) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

std::span<const MachineProfile> AllProfiles() { return kProfiles; }

}  // namespace pc
