// The DOS runtime's console unit: colour, cursor, write, delay, key test.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class TextConsole {
public:
    explicit TextConsole(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
