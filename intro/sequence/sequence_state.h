// Records of the main sequence, the scroller, the keyboard handler and the fades.
#pragma once

#include <cstdint>

namespace intro {

// Written by an interrupt handler or read by one: single loads and stores.
using SharedFlag = volatile std::uint8_t;

struct SequencerState {
    SharedFlag sceneEnd = 0;
    SharedFlag songRunning = 0;
};

struct SequenceState {
    SequencerState sequencer;
};

}  // namespace intro
