/*
 * Turns level steps into samples by way of a ring of differences and a leaking running sum.
 * addStep() spreads a step over the 32 slots after its frame; addTo() adds the slots to the sum in
 * order, clears them and moves nextFrame_ on. Both find a slot by frame number modulo the ring
 * size, so they agree without a separate read index.
 */
#include "pc/band_limited_step.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "pc/band_limited_kernel.h"
#include "pc/mixer.h"

namespace pc {
namespace {

constexpr double kHighPassHz = 10.0;

}  // namespace

// About 0.99874 per frame for 10 Hz at 49,716 Hz.
BandLimitedStep::BandLimitedStep()
    : leak_(static_cast<float>(std::exp(-2.0 * std::numbers::pi * kHighPassHz / Mixer::kSampleRate))) {}

void BandLimitedStep::reset(std::int64_t frame) {
    if (quietFrom_ > nextFrame_) ring_.fill(0.0f);  // else every slot is 0 already
    sum_ = 0.0f;
    nextFrame_ = frame;
    quietFrom_ = frame;
}

void BandLimitedStep::addStep(std::int64_t frame, double fraction, float delta) {
    // Earlier slots have been read already. At the far end the last tap lands 512 + 32 = 544
    // frames ahead, well inside the ring of 1024.
    if (frame < nextFrame_ || frame - nextFrame_ > static_cast<std::int64_t>(kMaxReadFrames)) {
        throw std::logic_error("band-limited step outside the buffer");
    }
    // A fraction of 0.3 gives position 38.4: rows 38 and 39 are blended with weight 0.4. As
    // fraction stays below 1, j + 1 is at most 128, the last row.
    const double position = fraction * kPhases;
    const int j = static_cast<int>(position);
    const auto weight = static_cast<float>(position - j);
    const auto& a = BuiltStepKernel[j];
    const auto& b = BuiltStepKernel[j + 1];
    const auto first = static_cast<std::size_t>(frame + 1);
    // Steps may arrive out of order, so an earlier one must not pull the mark back.
    quietFrom_ = std::max(quietFrom_, frame + 1 + kTaps);
    for (int t = 0; t < kTaps; ++t) {
        ring_[(first + t) & (kRingSize - 1)] += delta * (a[t] + weight * (b[t] - a[t]));
    }
}

void BandLimitedStep::addTo(float* out, std::size_t frames) {
    if (frames > kMaxReadFrames) throw std::logic_error("band-limited step: read too long");
    if (nextFrame_ >= quietFrom_ && sum_ * leak_ == sum_) {
        // No step ahead and the sum stands still (0, or too small to decay
        // further): every frame is that sum, and the slots stay 0.
        if (sum_ != 0.0f) {
            for (std::size_t n = 0; n < frames; ++n) out[n] += sum_;
        }
        nextFrame_ += static_cast<std::int64_t>(frames);
        return;
    }
    auto index = static_cast<std::size_t>(nextFrame_);
    for (std::size_t n = 0; n < frames; ++n, ++index) {
        float& slot = ring_[index & (kRingSize - 1)];
        sum_ = sum_ * leak_ + slot;
        // The slot serves again 1024 frames later and must start from 0.
        slot = 0.0f;
        out[n] += sum_;
    }
    nextFrame_ += static_cast<std::int64_t>(frames);
}

}  // namespace pc
