// System control port B (61h) of the AT.
//
//  bit  write                               read
//  0    timer 2 gate (speaker tone)         as written
//  1    speaker data                        as written
//  2-3  parity / I/O check enables          as written
//  4    -                                   refresh request, flips every 15.1 us
//  5    -                                   timer 2 output
//  6-7  7: keyboard acknowledge (accepted)  0: no parity or I/O check error
//
// Bits 0 and 1 go to the speaker; the keyboard acknowledge that interrupt
// handlers write (bit 7 set, then clear) has nothing to release here.
#pragma once

#include <cstdint>

#include "pc/port_bus.h"

namespace pc {

class Machine;
class Speaker;

class SystemPort final : public PortDevice {
public:
    SystemPort(Machine& machine, Speaker& speaker);
    void powerOn() { written_ = 0; }

    std::uint8_t readPort(std::uint16_t port) override;
    void writePort(std::uint16_t port, std::uint8_t value) override;

private:
    Machine& machine_;
    Speaker& speaker_;
    std::uint8_t written_ = 0;
    PortClaim ports_;
};

}  // namespace pc
