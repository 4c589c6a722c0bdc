/*
 * Maps each of the 65,536 ports to the device that answers it. Claiming fills entries in owners_,
 * and releasing or destroying the returned PortClaim empties them again. A claim keeps a plain
 * pointer to the bus, so the bus must outlive it.
 */
#include "pc/port_bus.h"

#include <stdexcept>

namespace pc {

// With other.bus_ null, the later release() of the moved-from claim does nothing and the ports
// stay owned.
PortClaim::PortClaim(PortClaim&& other) noexcept
    : bus_(std::exchange(other.bus_, nullptr)), device_(other.device_), ports_(std::move(other.ports_)) {}

PortClaim& PortClaim::operator=(PortClaim&& other) noexcept {
    if (this != &other) {
        release();
        bus_ = std::exchange(other.bus_, nullptr);
        device_ = other.device_;
        ports_ = std::move(other.ports_);
    }
    return *this;
}

void PortClaim::release() {
    if (bus_ == nullptr) return;
    for (const std::uint16_t port : ports_) {
        if (bus_->owners_[port] == device_) bus_->owners_[port] = nullptr;
    }
    bus_ = nullptr;
    ports_.clear();
}

PortClaim PortBus::claimAll(std::vector<std::uint16_t> ports, PortDevice& device) {
    // Checked in full before the first entry is set, so a throw leaves the table as it was.
    for (const std::uint16_t port : ports) {
        if (owners_[port] != nullptr) throw std::logic_error("port bus: port claimed twice");
    }
    for (const std::uint16_t port : ports) owners_[port] = &device;
    return PortClaim(*this, device, std::move(ports));
}

PortClaim PortBus::claim(std::initializer_list<std::uint16_t> ports, PortDevice& device) {
    return claimAll(std::vector<std::uint16_t>(ports), device);
}

PortClaim PortBus::claimRange(std::uint16_t first, std::uint16_t last, PortDevice& device) {
    std::vector<std::uint16_t> ports;
    // The counter is wider than a port number, so a range ending at FFFFh terminates.
    for (unsigned port = first; port <= last; ++port) ports.push_back(static_cast<std::uint16_t>(port));
    return claimAll(std::move(ports), device);
}

std::uint8_t PortBus::read(std::uint16_t port) const {
    PortDevice* d = owners_[port];
    return d ? d->readPort(port) : std::uint8_t{0xFF};
}

void PortBus::write(std::uint16_t port, std::uint8_t value) const {
    if (PortDevice* d = owners_[port]) d->writePort(port, value);
}

}  // namespace pc
