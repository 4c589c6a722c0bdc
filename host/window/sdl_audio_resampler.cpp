#include "host/window/sdl_audio_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {
namespace {

constexpr int kHalf = AudioResampler::kTaps / 2;
constexpr double kKaiserBeta = 7.0;  // about 70 dB down outside the band

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

AudioResampler::AudioResampler(int inputRate, int outputRate)
    : inputRate_(inputRate), outputRate_(outputRate), pending_(kHalf - 1, 0.0f), at_(kHalf - 1) {
    // Cut-off as a fraction of the input rate.
    const double cutoff = 0.9 * 0.5 * std::min(inputRate, outputRate) / inputRate;
    taps_.resize(static_cast<std::size_t>(kPhases + 1) * kTaps);
    for (int p = 0; p <= kPhases; ++p) {
        float* row = &taps_[static_cast<std::size_t>(p) * kTaps];
        double sum = 0;
        for (int j = 0; j < kTaps; ++j) {
            // Tap j is the input sample this far from the output's instant.
            const double d = j - kHalf + 1 - static_cast<double>(p) / kPhases;
            const double x = 2 * cutoff * d;
            const double sinc = d == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double edge = d / kHalf;
            const double window =
                BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - edge * edge))) / BesselI0(kKaiserBeta);
            row[j] = static_cast<float>(sinc * window);
            sum += row[j];
        }
        for (int j = 0; j < kTaps; ++j) row[j] = static_cast<float>(row[j] / sum);
    }
}

void AudioResampler::process(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out) {
    pending_.insert(pending_.end(), in, in + frames);
    const int whole = inputRate_ / outputRate_, rest = inputRate_ % outputRate_;
    while (at_ + kHalf < pending_.size()) {
        const float* x = &pending_[at_ + 1 - kHalf];
        const std::int64_t scaled = static_cast<std::int64_t>(fraction_) * kPhases;
        const auto phase = static_cast<std::size_t>(scaled / outputRate_);
        const float between = static_cast<float>(scaled % outputRate_) / static_cast<float>(outputRate_);
        const float* before = &taps_[phase * kTaps];
        const float* after = before + kTaps;
        float sum = 0;
        for (int j = 0; j < kTaps; ++j) sum += x[j] * (before[j] + between * (after[j] - before[j]));
        out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(sum), -32768L, 32767L)));
        at_ += static_cast<std::size_t>(whole);
        fraction_ += rest;
        if (fraction_ >= outputRate_) {
            fraction_ -= outputRate_;
            ++at_;
        }
    }
    // Keep what the next output's taps reach back to.
    const std::size_t done = std::min(at_ + 1 - kHalf, pending_.size());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
    at_ -= done;
}

}  // namespace host
