#include "pc/scheduler.h"

#include <stdexcept>

namespace pc {

void Scheduler::add(TimedEvent& event) {
    if (count_ == kCapacity) throw std::logic_error("scheduler: too many timed events");
    events_[count_++] = &event;
}

TimedEvent* Scheduler::earliest() const {
    TimedEvent* best = nullptr;
    for (std::size_t i = 0; i < count_; ++i) {
        if (events_[i]->due != kNever && (best == nullptr || events_[i]->due < best->due)) best = events_[i];
    }
    return best;
}

Nanoseconds Scheduler::nextDue() const {
    const TimedEvent* e = earliest();
    return e ? e->due : kNever;
}

}  // namespace pc
