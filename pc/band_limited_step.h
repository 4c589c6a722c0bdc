// Band-limited synthesis of a signal made of steps (the PC speaker's square
// wave). A step is the integral of a windowed-sinc impulse; each step adds
// its rise over every frame it spans, taken from a precomputed table at the
// step's sub-frame position, to a buffer of differences, and the output is
// their running sum. So edges between frames are placed exactly and
// harmonics above the Nyquist frequency do not fold back into the audio band.
//
// Kernel: 32 frames wide, Kaiser window (beta 8), cutoff 22 kHz at 49,716 Hz:
// -0.7 dB at 20 kHz, below -50 dB from 25.5 kHz, below -80 dB from 27 kHz.
// It is symmetric, so a step is half way up kLatencyFrames after its time.
//
// The running sum leaks (a one-pole high-pass at about 10 Hz), as the
// speaker's coupling does: a constant level decays to silence instead of
// holding a DC offset in the mix.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/band_limited_kernel.h"

namespace pc {

class BandLimitedStep {
public:
    static constexpr int kTaps = kStepTaps;
    static constexpr int kLatencyFrames = kTaps / 2;
    // Most frames one addTo() may take: steps already placed ahead of the
    // read position must still fit in the buffer.
    static constexpr std::size_t kMaxReadFrames = 512;

    BandLimitedStep();

    // Empties the buffer and the running sum; the next frame read is `frame`.
    void reset(std::int64_t frame);
    std::int64_t nextFrame() const { return nextFrame_; }

    // A step of `delta` at position frame + fraction (0 <= fraction < 1).
    // The position must not lie before nextFrame() nor more than
    // kMaxReadFrames after it.
    void addStep(std::int64_t frame, double fraction, float delta);

    // ADDs the next `frames` frames (at most kMaxReadFrames) into out.
    void addTo(float* out, std::size_t frames);

private:
    static constexpr int kPhases = kStepPhases;
    static constexpr std::size_t kRingSize = 1024;  // power of two, > kMaxReadFrames + kTaps + 1

    std::array<float, kRingSize> ring_{};
    std::int64_t nextFrame_ = 0;
    std::int64_t quietFrom_ = 0;  // ring slots of this frame on hold no step
    float sum_ = 0.0f;
    float leak_ = 1.0f;  // per-frame decay of the running sum
};

}  // namespace pc
