#include "pc/band_limited_kernel.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "pc/mixer.h"

namespace pc {
namespace {

constexpr double kCutoffHz = 22'000.0;
constexpr double kKaiserBeta = 8.0;
constexpr int kLatencyFrames = kStepTaps / 2;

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
    constexpr double half = kLatencyFrames;
    if (std::fabs(x) >= half) return 0.0;
    const double c = kCutoffHz / Mixer::kSampleRate;
    const double sinc = x == 0.0 ? 2.0 * c : std::sin(2.0 * std::numbers::pi * c * x) / (std::numbers::pi * x);
    const double r = x / half;
    return sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / BesselI0(kKaiserBeta);
}

}  // namespace

StepKernel ComputeStepKernel() {
    // The band-limited step (the impulse's integral) on a grid of kStepPhases
    // points per frame from -kLatencyFrames to +kLatencyFrames, by Simpson's
    // rule on each grid interval, scaled to rise from 0 to exactly 1.
    constexpr int kGridPoints = 2 * kLatencyFrames * kStepPhases + 1;
    constexpr double kSpacing = 1.0 / kStepPhases;
    std::vector<double> rise(kGridPoints, 0.0);
    for (int g = 1; g < kGridPoints; ++g) {
        const double x = -kLatencyFrames + (g - 1) * kSpacing;
        rise[g] = rise[g - 1] + kSpacing / 6.0 * (Impulse(x) + 4.0 * Impulse(x + kSpacing / 2) + Impulse(x + kSpacing));
    }
    for (double& r : rise) r /= rise.back();

    // Row j: a step at fraction j / kStepPhases past a frame; tap t feeds the
    // frame 1 + t after it with the step's rise over that frame, so the
    // running sum reproduces the band-limited step sampled at each frame.
    // Each row sums to 1: a step rises by exactly its delta.
    StepKernel kernel{};
    for (int j = 0; j <= kStepPhases; ++j) {
        for (int t = 0; t < kStepTaps; ++t) {
            const int g = (1 + t) * kStepPhases - j;  // grid point of the frame fed by tap t
            const double before = g - kStepPhases >= 0 ? rise[g - kStepPhases] : 0.0;
            const double now = t == kStepTaps - 1 ? 1.0 : rise[g];
            kernel[j][t] = static_cast<float>(now - before);
        }
    }
    return kernel;
}

VoiceKernel ComputeVoiceKernel() {
    // Windowed-sinc kernel, cut off at 0.42 of the input rate (a little below
    // its Nyquist limit), Blackman window over 16 samples each side, at
    // kVoicePhases + 1 positions between two input samples (the last one is
    // the first moved by a sample). Each phase is scaled to a DC gain of 1.
    const double cutoff = 0.84;
    VoiceKernel kernel{};
    for (std::size_t phase = 0; phase <= kVoicePhases; ++phase) {
        const double fraction = static_cast<double>(phase) / static_cast<double>(kVoicePhases);
        double sum = 0.0;
        for (std::size_t tap = 0; tap < kVoiceTaps; ++tap) {
            const double half = static_cast<double>(kVoiceHalfTaps);
            const double d = fraction + half - 1.0 - static_cast<double>(tap);
            const double x = std::numbers::pi * cutoff * d;
            const double sinc = d == 0.0 ? 1.0 : std::sin(x) / x;
            const double w = std::numbers::pi * d / half;
            const double window = 0.42 + 0.5 * std::cos(w) + 0.08 * std::cos(2.0 * w);
            const double value = std::abs(d) >= half ? 0.0 : sinc * window;
            kernel[phase][tap] = static_cast<float>(value);
            sum += value;
        }
        for (float& value : kernel[phase]) value = static_cast<float>(value / sum);
    }
    return kernel;
}

}  // namespace pc
