/*
 * Decides when the calling thread should change its scheduling class, and holds the two calls that
 * change it.
 */
#include "host/window/machine_priority.h"

#include <pthread.h>
#include <sched.h>

namespace host {

MachinePriority::Change MachinePriority::paced(bool slept, pc::Nanoseconds now) {
    if (slept) {
        lastSleep_ = now;
        if (ahead_ || refused_) return Change::None;
        ahead_ = true;
        return Change::Ahead;
    }
    // After a last sleep at 2 ms, 251 ms is 249 ms on and changes nothing; 252 ms reaches the
    // limit.
    if (ahead_ && now - lastSleep_ >= kFlatOutNs) {
        ahead_ = false;
        return Change::Ordinary;
    }
    return Change::None;
}

void MachinePriority::granted(bool granted) {
    if (granted) return;
    // paced() set this when it asked; left set, it would later report Ordinary for a change that
    // never happened.
    ahead_ = false;
    refused_ = true;
}

bool GoAheadOfOrdinaryWork() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    return pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
}

void GoBackAmongOrdinaryWork() {
    const sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
}

}  // namespace host
