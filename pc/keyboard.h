// Keyboard controller (ports 60h/64h), scan code set 1, IRQ 1.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class Keyboard {
public:
    explicit Keyboard(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
