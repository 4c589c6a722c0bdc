// Timed events of the devices: the one place where virtual time meets them.
#pragma once

#include <array>
#include <cstddef>

#include "pc/types.h"

namespace pc {

// A device's next moment of interest. `due` is kNever while idle. The
// scheduler calls fire() with the clock standing at `due`; fire() may set a
// new `due` (a periodic event re-arms itself).
class TimedEvent {
public:
    virtual ~TimedEvent() = default;
    virtual void fire(Nanoseconds due) = 0;

    Nanoseconds due = kNever;
};

// A fixed set of events, registered at power-on; nothing is allocated later.
class Scheduler {
public:
    void add(TimedEvent& event);

    // The event due first (ties: the one registered first), or nullptr.
    TimedEvent* earliest() const;
    Nanoseconds nextDue() const;

private:
    static constexpr std::size_t kCapacity = 32;
    std::array<TimedEvent*, kCapacity> events_{};
    std::size_t count_ = 0;
};

}  // namespace pc
