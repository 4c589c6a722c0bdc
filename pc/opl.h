// YM3812 FM chip at 388h/389h.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class Opl {
public:
    explicit Opl(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
