/*
 * Nudges the offset by the audio queue, then turns the resulting lead into a sleep or none.
 */
#include "host/window/pacer.h"

namespace host {

pc::Nanoseconds Pacer::sleepFor(pc::Nanoseconds virtualNow, pc::Nanoseconds wallNow, std::optional<AudioFill> audio) {
    if (audio) {
        // A larger offset makes virtual moments due later, so sleeps lengthen and the queue
        // drains.
        if (audio->queued > audio->target + kAudioToleranceNs) offset_ += kAudioStepNs;
        if (audio->queued < audio->target - kAudioToleranceNs) offset_ -= kAudioStepNs;
    }
    const pc::Nanoseconds ahead = lead(virtualNow, wallNow);
    if (ahead < -kBehindLimitNs) {
        offset_ = wallNow - virtualNow;
        return 0;
    }
    return ahead > kAheadLimitNs ? ahead : 0;
}

}  // namespace host
