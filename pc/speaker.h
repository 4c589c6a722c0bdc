// PC speaker: PIT channel 2 gated by port 61h.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class Speaker {
public:
    explicit Speaker(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
