// The I/O port bus. Every device claims the ports it decodes when it is made,
// and holds the claim for as long as it lives; a read of a port nobody claims
// returns FFh (the floating ISA data bus), a write to one is dropped.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "pc/types.h"
#include "pc/zeroed_array.h"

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

class PortBus;

// Ports claimed by one device; released when the handle goes.
class PortClaim {
public:
    PortClaim() = default;
    ~PortClaim() { release(); }
    PortClaim(PortClaim&& other) noexcept;
    PortClaim& operator=(PortClaim&& other) noexcept;
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    void release();

private:
    friend class PortBus;
    PortClaim(PortBus& bus, PortDevice& device, std::vector<std::uint16_t> ports)
        : bus_(&bus), device_(&device), ports_(std::move(ports)) {}

    PortBus* bus_ = nullptr;
    PortDevice* device_ = nullptr;
    std::vector<std::uint16_t> ports_;
};

class PortBus {
public:
    // All or nothing: throws std::logic_error when another device holds one of them.
    [[nodiscard]] PortClaim claim(std::initializer_list<std::uint16_t> ports, PortDevice& device);
    [[nodiscard]] PortClaim claimRange(std::uint16_t first, std::uint16_t last, PortDevice& device);
    PortDevice* owner(std::uint16_t port) const { return owners_[port]; }

    std::uint8_t read(std::uint16_t port) const;
    void write(std::uint16_t port, std::uint8_t value) const;

private:
    friend class PortClaim;
    PortClaim claimAll(std::vector<std::uint16_t> ports, PortDevice& device);

    ZeroedArray<PortDevice*, 0x10000> owners_;
};

}  // namespace pc
