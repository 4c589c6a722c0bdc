// Virtual time on the PIT's input clock (1,193,182 Hz): the grid that the
// timer's outputs change on.
#pragma once

#include <cstdint>

#include "pc/pit.h"
#include "pc/types.h"

namespace pc {

// Whole PIT clocks from power-on up to time t.
constexpr std::int64_t PitClocksAt(Nanoseconds t) {
    // Split so that the product cannot overflow, however long the run.
    const std::int64_t seconds = t / kNanosecondsPerSecond;
    const std::int64_t rest = t % kNanosecondsPerSecond;
    return seconds * kPitHz + rest * kPitHz / kNanosecondsPerSecond;
}

// The first PIT clock at or after time t.
constexpr std::int64_t PitClockFrom(Nanoseconds t) {
    const std::int64_t seconds = t / kNanosecondsPerSecond;
    const std::int64_t rest = t % kNanosecondsPerSecond;
    return seconds * kPitHz + (rest * kPitHz + kNanosecondsPerSecond - 1) / kNanosecondsPerSecond;
}

}  // namespace pc
