// Real-time pacing of the virtual clock: how long the machine thread should
// sleep so that virtual time stays at most a few milliseconds ahead of the
// wall clock. It never asks for a spin: either a sleep or none.
//
// With an audio device the queue's fill steers the pace gently (a 2% change
// at most), so that over a long run the device's clock, not the host's,
// decides, and the queue neither runs dry nor grows. When virtual time falls
// far behind (a slow host, a suspended process) the pacer forgets the debt
// instead of racing to catch up.
#pragma once

#include <optional>

#include "pc/types.h"

namespace host {

class Pacer {
public:
    static constexpr pc::Nanoseconds kAheadLimitNs = 4'000'000;
    static constexpr pc::Nanoseconds kBehindLimitNs = 100'000'000;
    static constexpr pc::Nanoseconds kAudioTargetNs = 12'000'000;
    static constexpr pc::Nanoseconds kAudioToleranceNs = 4'000'000;
    static constexpr pc::Nanoseconds kAudioStepNs = 20'000;

    void start(pc::Nanoseconds virtualNow, pc::Nanoseconds wallNow) { offset_ = wallNow - virtualNow; }

    // The sleep due now; `audioQueued` is how much sound waits for the device.
    pc::Nanoseconds sleepFor(pc::Nanoseconds virtualNow, pc::Nanoseconds wallNow,
                             std::optional<pc::Nanoseconds> audioQueued);

    // How far virtual time leads the wall clock (negative: behind).
    pc::Nanoseconds lead(pc::Nanoseconds virtualNow, pc::Nanoseconds wallNow) const {
        return virtualNow + offset_ - wallNow;
    }

private:
    pc::Nanoseconds offset_ = 0;  // wall time at which each virtual moment is due, minus that moment
};

}  // namespace host
