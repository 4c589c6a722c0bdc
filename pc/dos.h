// DOS services (INT 21h) for the programs.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class Dos {
public:
    explicit Dos(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
