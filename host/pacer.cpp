/*
 * Each call first nudges offset_ by the audio fill and then takes the lead from it, so the nudge
 * already counts in the sleep returned.
 */
#include "host/pacer.h"

namespace host {

pc::Nanoseconds Pacer::sleepFor(pc::Nanoseconds virtualNow, pc::Nanoseconds wallNow,
                                std::optional<pc::Nanoseconds> audioQueued) {
    if (audioQueued) {
        if (*audioQueued > kAudioTargetNs + kAudioToleranceNs) offset_ += kAudioStepNs;
        if (*audioQueued < kAudioTargetNs - kAudioToleranceNs) offset_ -= kAudioStepNs;
    }
    const pc::Nanoseconds ahead = lead(virtualNow, wallNow);
    if (ahead < -kBehindLimitNs) {
        // Brings the lead to exactly zero, so pacing starts afresh from this moment.
        offset_ = wallNow - virtualNow;
        return 0;
    }
    return ahead > kAheadLimitNs ? ahead : 0;
}

}  // namespace host
