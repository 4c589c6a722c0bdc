// Real-time pacing of the virtual clock: how long the machine thread should
// sleep so that virtual time stays at most a few milliseconds ahead of the
// wall clock. It never asks for a spin: either a sleep or none.
//
// With an audio device the fill of its queue steers the pace gently (a 2%
// change at most) toward the level the device wants, so that over a long run
// the device's clock, not the host's, decides, and the queue neither runs
// dry nor grows. When virtual time falls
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
    static constexpr pc::Nanoseconds kAudioToleranceNs = 4'000'000;
    static constexpr pc::Nanoseconds kAudioStepNs = 20'000;

    void start(pc::Nanoseconds virtualNow, pc::Nanoseconds wallNow) { offset_ = wallNow - virtualNow; }

    // How much sound waits for the device, and how much it should.
    struct AudioFill {
        pc::Nanoseconds queued = 0, target = 0;
    };

    // The sleep due now.
    pc::Nanoseconds sleepFor(pc::Nanoseconds virtualNow, pc::Nanoseconds wallNow, std::optional<AudioFill> audio);

    // How far virtual time leads the wall clock (negative: behind).
    pc::Nanoseconds lead(pc::Nanoseconds virtualNow, pc::Nanoseconds wallNow) const {
        return virtualNow + offset_ - wallNow;
    }

private:
    pc::Nanoseconds offset_ = 0;  // wall time at which each virtual moment is due, minus that moment
};

}  // namespace host
