/*
 * Answers port 61h: a write keeps the byte and passes bits 0 and 1 to the speaker, a read joins
 * the kept low four bits with two status bits computed at that moment.
 */
#include "pc/system_port.h"

#include "pc/machine.h"
#include "pc/pit_clock.h"
#include "pc/speaker.h"

namespace pc {
namespace {

constexpr std::uint8_t kWritableBits = 0x0F;
constexpr std::uint8_t kRefreshBit = 0x10;
constexpr std::uint8_t kTimer2OutputBit = 0x20;
constexpr std::int64_t kRefreshDivisor = 18;  // timer channel 1 as the BIOS sets it

}  // namespace

SystemPort::SystemPort(Machine& machine, Speaker& speaker)
    : machine_(machine), speaker_(speaker), ports_(machine.ports().claim({0x61}, *this)) {}

std::uint8_t SystemPort::readPort(std::uint16_t) {
    std::uint8_t value = written_ & kWritableBits;
    // Clocks 0 to 17 read 0, clocks 18 to 35 read 1, and so on.
    if ((PitClocksAt(machine_.now()) / kRefreshDivisor) % 2 != 0) value |= kRefreshBit;
    if (speaker_.timer2Output()) value |= kTimer2OutputBit;
    return value;
}

void SystemPort::writePort(std::uint16_t, std::uint8_t value) {
    written_ = value;
    speaker_.setGateAndData((value & 0x01) != 0, (value & 0x02) != 0);
}

}  // namespace pc
