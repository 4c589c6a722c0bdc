#include "pc/port_bus.h"

#include <stdexcept>

namespace pc {

void PortBus::claim(std::uint16_t port, PortDevice& device) {
    if (owners_[port] != nullptr && owners_[port] != &device) {
        throw std::logic_error("port bus: port claimed twice");
    }
    owners_[port] = &device;
}

std::uint8_t PortBus::read(std::uint16_t port) const {
    PortDevice* d = owners_[port];
    return d ? d->readPort(port) : std::uint8_t{0xFF};
}

void PortBus::write(std::uint16_t port, std::uint8_t value) const {
    if (PortDevice* d = owners_[port]) d->writePort(port, value);
}

}  // namespace pc
