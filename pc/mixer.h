// Mixes the sound streams to the host rate.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class Mixer {
public:
    explicit Mixer(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
