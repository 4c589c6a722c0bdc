#include "pc/scheduler.h"

#include <algorithm>
#include <stdexcept>

namespace pc {

void Scheduler::add(TimedEvent& event) {
    if (count_ == kCapacity) throw std::logic_error("scheduler: too many timed events");
    events_[count_++] = &event;
}

// Idle events stand at kNever, the largest time, so a plain minimum finds
// the earliest; the strict compare keeps the first registered of a tie.
TimedEvent* Scheduler::earliest() const {
    TimedEvent* best = nullptr;
    Nanoseconds bestDue = kNever;
    for (std::size_t i = 0; i < count_; ++i) {
        TimedEvent* event = events_[i];
        const Nanoseconds due = event->due;
        const bool earlier = due < bestDue;
        best = earlier ? event : best;
        bestDue = earlier ? due : bestDue;
    }
    return best;
}

Nanoseconds Scheduler::nextDue() const {
    Nanoseconds bestDue = kNever;
    for (std::size_t i = 0; i < count_; ++i) bestDue = std::min(bestDue, events_[i]->due);
    return bestDue;
}

}  // namespace pc
