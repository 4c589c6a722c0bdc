// BIOS keyboard service: INT 9 handler, 16-key buffer, INT 16h.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class BiosKeyboard {
public:
    explicit BiosKeyboard(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
