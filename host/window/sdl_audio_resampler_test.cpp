#include "host/window/sdl_audio_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace host {
namespace {

constexpr int kMixerRate = 49716;

std::vector<std::int16_t> Tone(double hz, double amplitude, int frames) {
    std::vector<std::int16_t> tone(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        tone[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / kMixerRate)));
    return tone;
}

// What comes out of a second of the tone, fed as the mixer feeds it (about a millisecond at a time).
std::vector<std::int16_t> Resampled(const std::vector<std::int16_t>& in, int outputRate, std::size_t chunk) {
    AudioResampler resampler(kMixerRate, outputRate);
    std::vector<std::int16_t> out;
    for (std::size_t at = 0; at < in.size(); at += chunk)
        resampler.process(in.data() + at, std::min(chunk, in.size() - at), out);
    return out;
}

double Rms(const std::vector<std::int16_t>& samples, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < samples.size(); ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// A tone in the pass band comes out at the device's rate at its own
// instants: the same sine, at the same level, as many samples as the time
// the input lasted, however the input was cut.
TEST(AudioResampler, KeepsATonesInstantsAndLevelAtEachDeviceRate) {
    struct Case {
        int outputRate;
        double hz;
    };
    const Case cases[] = {{48000, 440}, {48000, 15000}, {44100, 1000}, {96000, 5000}, {kMixerRate, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz to " << c.outputRate << " Hz");
        const auto in = Tone(c.hz, 20000, kMixerRate);
        const auto out = Resampled(in, c.outputRate, 50);
        EXPECT_EQ(out, Resampled(in, c.outputRate, 997)) << "the same, in other pieces";
        // All but the last half millisecond's worth is out.
        EXPECT_LE(out.size(), static_cast<std::size_t>(c.outputRate));
        EXPECT_GE(static_cast<double>(out.size()), c.outputRate * (1 - 0.0005));
        double worst = 0;
        for (std::size_t k = 100; k < out.size(); ++k) {
            const double ideal = 20000 * std::sin(2 * std::numbers::pi * c.hz * static_cast<double>(k) / c.outputRate);
            worst = std::max(worst, std::abs(out[k] - ideal));
        }
        EXPECT_LT(worst, 20000 * 0.002) << "within -54 dB of the ideal sine";
        EXPECT_NEAR(20 * std::log10(Rms(out, 100) / Rms(in, 100)), 0.0, 0.02) << "dB";
    }
}

// Above the device's half rate nothing folds back into what is heard.
TEST(AudioResampler, LeavesOutWhatTheDeviceCannotCarry) {
    const auto out = Resampled(Tone(24500, 20000, kMixerRate), 48000, 50);
    EXPECT_LT(20 * std::log10(Rms(out, 100) / (20000 / std::sqrt(2.0))), -40.0) << "dB";
}

}  // namespace
}  // namespace host
