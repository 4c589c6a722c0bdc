// Video BIOS: INT 10h services and the ROM fonts.
#pragma once

namespace pc {

class Machine;

// Placeholder until the device is built.
class BiosVideo {
public:
    explicit BiosVideo(Machine& machine) : machine_(machine) {}
    void powerOn() {}

private:
    [[maybe_unused]] Machine& machine_;
};

}  // namespace pc
