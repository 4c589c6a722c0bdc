// A part built into the machine: a device, or the BIOS or DOS standing in
// for its firmware and system. The machine makes its parts in one list (its
// constructor), keeps them, powers them on in that order and takes them
// down in the reverse one.
#pragma once

namespace pc {

class MachinePart {
public:
    virtual ~MachinePart() = default;
    // Back to the state after power-on; a part that keeps none needs none.
    virtual void powerOn() {}
};

}  // namespace pc
