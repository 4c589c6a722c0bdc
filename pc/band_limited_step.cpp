#include "pc/band_limited_step.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "pc/mixer.h"

namespace pc {
namespace {

constexpr double kCutoffHz = 22'000.0;
constexpr double kKaiserBeta = 8.0;
constexpr double kHighPassHz = 10.0;

// Modified Bessel function of the first kind, order 0 (for the Kaiser window).
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

// The band-limited impulse at x frames from its centre.
double Impulse(double x) {
    constexpr double half = BandLimitedStep::kLatencyFrames;
    if (std::fabs(x) >= half) return 0.0;
    const double c = kCutoffHz / Mixer::kSampleRate;
    const double sinc = x == 0.0 ? 2.0 * c : std::sin(2.0 * std::numbers::pi * c * x) / (std::numbers::pi * x);
    const double r = x / half;
    return sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / BesselI0(kKaiserBeta);
}

}  // namespace

BandLimitedStep::BandLimitedStep()
    : leak_(static_cast<float>(std::exp(-2.0 * std::numbers::pi * kHighPassHz / Mixer::kSampleRate))) {
    // The band-limited step (the impulse's integral) on a grid of kPhases
    // points per frame from -kLatencyFrames to +kLatencyFrames, by Simpson's
    // rule on each grid interval, scaled to rise from 0 to exactly 1.
    constexpr int kGridPoints = 2 * kLatencyFrames * kPhases + 1;
    constexpr double kSpacing = 1.0 / kPhases;
    std::vector<double> rise(kGridPoints, 0.0);
    for (int g = 1; g < kGridPoints; ++g) {
        const double x = -kLatencyFrames + (g - 1) * kSpacing;
        rise[g] = rise[g - 1] + kSpacing / 6.0 * (Impulse(x) + 4.0 * Impulse(x + kSpacing / 2) + Impulse(x + kSpacing));
    }
    for (double& r : rise) r /= rise.back();

    // Row j: a step at fraction j / kPhases past a frame; tap t feeds the
    // frame 1 + t after it with the step's rise over that frame, so the
    // running sum reproduces the band-limited step sampled at each frame.
    // Each row sums to 1: a step rises by exactly its delta.
    for (int j = 0; j <= kPhases; ++j) {
        for (int t = 0; t < kTaps; ++t) {
            const int g = (1 + t) * kPhases - j;  // grid point of the frame fed by tap t
            const double before = g - kPhases >= 0 ? rise[g - kPhases] : 0.0;
            const double now = t == kTaps - 1 ? 1.0 : rise[g];
            kernel_[j][t] = static_cast<float>(now - before);
        }
    }
}

void BandLimitedStep::reset(std::int64_t frame) {
    if (quietFrom_ > nextFrame_) ring_.fill(0.0f);  // else every slot is 0 already
    sum_ = 0.0f;
    nextFrame_ = frame;
    quietFrom_ = frame;
}

void BandLimitedStep::addStep(std::int64_t frame, double fraction, float delta) {
    if (frame < nextFrame_ || frame - nextFrame_ > static_cast<std::int64_t>(kMaxReadFrames)) {
        throw std::logic_error("band-limited step outside the buffer");
    }
    const double position = fraction * kPhases;
    const int j = static_cast<int>(position);
    const auto weight = static_cast<float>(position - j);
    const auto& a = kernel_[j];
    const auto& b = kernel_[j + 1];
    const auto first = static_cast<std::size_t>(frame + 1);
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
        slot = 0.0f;
        out[n] += sum_;
    }
    nextFrame_ += static_cast<std::int64_t>(frames);
}

}  // namespace pc
