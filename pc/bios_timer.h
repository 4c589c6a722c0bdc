// BIOS timer service: the INT 8 handler behind IRQ 0.
//
// On each tick: the dword at 0040:006C counts up; at 1,573,040 ticks (0x1800B0,
// 24 hours) it returns to 0 and 0040:0070 is set. Then INT 1Ch (the user
// tick; the BIOS default is an IRET) and a non-specific EOI.
#pragma once

#include <cstdint>

#include "pc/machine_part.h"
#include "pc/types.h"

namespace pc {

class Machine;

constexpr FarPtr kBiosTimerEntry{0xFEA5, 0xF000};
constexpr FarPtr kBiosIretEntry{0xFF53, 0xF000};  // default for unused vectors, INT 1Ch among them
constexpr std::uint32_t kTicksPerDay = 0x1800B0;

class BiosTimer final : public MachinePart {
public:
    explicit BiosTimer(Machine& machine) : machine_(machine) {}
    void powerOn() override;  // installs INT 8, points INT 1Ch at the IRET

private:
    static void Int8(Machine& machine, void* self);
    Machine& machine_;
};

}  // namespace pc
