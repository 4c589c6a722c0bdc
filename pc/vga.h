// VGA adapter: modes 03h and 13h, planes, DAC, status register.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class Vga {
public:
    explicit Vga(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
