// The machine thread's place among the host's work in real time: ahead of
// all ordinary work where the system allows (SCHED_RR, the lowest real-time
// priority), so that a busy host does not starve the sound, for as long as
// it keeps to real time. Once it has run kFlatOutNs without a sleep (a host
// that cannot keep up) it goes back among ordinary work, at the
// nice level it had, so that it never holds a core away from the window and
// the desktop; after its next sleep it goes ahead again. A system that
// refuses is not asked again.
#pragma once

#include "pc/types.h"

namespace host {

class MachinePriority {
public:
    static constexpr pc::Nanoseconds kFlatOutNs = 250'000'000;

    enum class Change { None, Ahead, Ordinary };

    // After each pacing step at wall time `now`: whether the thread slept
    // there, and what to change.
    Change paced(bool slept, pc::Nanoseconds now);
    // The thread's answer to the last Ahead: false if the system refused.
    void granted(bool granted);

private:
    bool ahead_ = false;
    bool refused_ = false;
    pc::Nanoseconds lastSleep_ = 0;
};

// The current thread ahead of all ordinary work (SCHED_RR, its lowest
// priority); false when the system refuses. The machine thread and SDL's
// device thread both go there.
bool GoAheadOfOrdinaryWork();
// The current thread back among ordinary work, at its nice level.
void GoBackAmongOrdinaryWork();

}  // namespace host
