// The stretch of virtual time that the run's outputs cover (--from, --to).
#pragma once

#include "pc/mixer.h"
#include "pc/types.h"

namespace host {

struct CaptureRange {
    pc::Nanoseconds from = 0;
    pc::Nanoseconds to = pc::kNever;  // exclusive

    bool contains(pc::Nanoseconds t) const { return t >= from && t < to; }
    // The audio frames of the range, [firstFrame, endFrame).
    std::int64_t firstFrame() const { return pc::Mixer::frameAt(from); }
    std::int64_t endFrame() const { return to == pc::kNever ? INT64_MAX : pc::Mixer::frameAt(to); }
};

}  // namespace host
