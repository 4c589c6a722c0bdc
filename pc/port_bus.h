// The I/O port bus. Every device registers the ports it decodes; a read of a
// port nobody claims returns FFh (the floating ISA data bus), a write to one is
// dropped.
#pragma once

#include <array>
#include <cstdint>

#include "pc/types.h"

namespace pc {

class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual std::uint8_t readPort(std::uint16_t port) = 0;
    virtual void writePort(std::uint16_t port, std::uint8_t value) = 0;

    // For a port whose value depends only on time (VGA input status): the
    // first time after `now` at which the bits `mask` of readPort(port) may
    // change. Returning `now` (the default) means "unknown"; see Machine::in8.
    virtual Nanoseconds stableUntil(std::uint16_t /*port*/, std::uint8_t /*mask*/, Nanoseconds now) { return now; }
};

// One record per port access, for tests and captures.
enum class PortAccessKind : std::uint8_t { In, Out, OutBlock };
struct PortAccess {
    Nanoseconds time;
    std::uint16_t port;
    std::uint8_t value;
    PortAccessKind kind;
};
class PortObserver {
public:
    virtual ~PortObserver() = default;
    virtual void onPortAccess(const PortAccess& access) = 0;
};

class PortBus {
public:
    void claim(std::uint16_t port, PortDevice& device);
    PortDevice* owner(std::uint16_t port) const { return owners_[port]; }

    std::uint8_t read(std::uint16_t port) const;
    void write(std::uint16_t port, std::uint8_t value) const;

private:
    std::array<PortDevice*, 0x10000> owners_{};
};

}  // namespace pc
