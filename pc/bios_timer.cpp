/*
 * Keeps the BIOS tick count: powerOn installs the handler and clears the count, and the handler
 * then advances it on timer interrupts.
 */
#include "pc/bios_timer.h"

#include "pc/machine.h"

namespace pc {

void BiosTimer::powerOn() {
    Cpu& cpu = machine_.cpu();
    cpu.defineCodeAt(kBiosTimerEntry, &BiosTimer::Int8, this);
    machine_.memory().setVector(0x08, kBiosTimerEntry);
    machine_.memory().setVector(0x1C, kBiosIretEntry);
    machine_.memory().setBda32(bda::kTickCount, 0);
    machine_.memory().setBda8(bda::kMidnightFlag, 0);
}

void BiosTimer::Int8(Machine& machine, void*) {
    Memory& mem = machine.memory();
    std::uint32_t ticks = mem.bda32(bda::kTickCount) + 1;
    if (ticks >= kTicksPerDay) {
        ticks = 0;
        mem.setBda8(bda::kMidnightFlag, 1);
    }
    // Stored before INT 1Ch, so a user tick handler reads the new count.
    mem.setBda32(bda::kTickCount, ticks);
    machine.spend(machine.profile().biosCallNs);
    machine.cpu().softwareInterrupt(0x1C);
    machine.out8(0x20, 0x20);
}

}  // namespace pc
