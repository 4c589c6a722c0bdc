// Sound Blaster with its voice driver.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class SoundBlaster {
public:
    explicit SoundBlaster(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
