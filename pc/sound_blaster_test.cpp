#include "pc/sound_blaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/testing/audio_analysis.h"
#include "pc/voice_driver.h"

namespace pc {
namespace {

struct Recorder final : AudioSink {
    std::vector<std::int16_t> samples;
    void consume(const std::int16_t* s, std::size_t frames) override { samples.insert(samples.end(), s, s + frames); }
};

// Level of one frequency in a stretch of samples (Goertzel), relative to full scale.
double Level(const std::vector<std::int16_t>& s, std::size_t from, std::size_t count, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / Mixer::kSampleRate;
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double window =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count));
        const double v = s[from + i] / 32768.0 * window;
        re += v * std::cos(w * static_cast<double>(i));
        im -= v * std::sin(w * static_cast<double>(i));
    }
    return 4.0 * std::hypot(re, im) / static_cast<double>(count);  // Hann window: gain 1/2
}

std::vector<std::uint8_t> SineBlock(std::uint8_t timeConstant, double hz, std::size_t samples) {
    const double rate = 1e6 / (256 - timeConstant);
    std::vector<std::uint8_t> b{1, 0, 0, 0, timeConstant, 0};
    const std::size_t length = samples + 2;
    b[1] = static_cast<std::uint8_t>(length);
    b[2] = static_cast<std::uint8_t>(length >> 8);
    b[3] = static_cast<std::uint8_t>(length >> 16);
    for (std::size_t i = 0; i < samples; ++i) {
        const double v = 128.0 + 100.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        b.push_back(static_cast<std::uint8_t>(std::lround(v)));
    }
    b.push_back(0);
    return b;
}

struct Playback {
    std::vector<std::int16_t> samples;
};

Playback Play(const std::vector<std::uint8_t>& blocks, bool speaker, Nanoseconds length) {
    Machine m;
    Recorder sink;
    const Attachment attached = m.mixer().attachSink(sink);
    m.powerOn();
    VoiceDriver driver;
    volatile std::uint16_t status = 0;
    VoiceDriverRegisters r;
    r.bx = VoiceDriver::kInitialise;
    driver.call(m, r);
    r.bx = VoiceDriver::kStatusWord;
    r.statusWord = &status;
    driver.call(m, r);
    r.bx = VoiceDriver::kSpeaker;
    r.ax = speaker ? 1 : 0;
    driver.call(m, r);
    r.bx = VoiceDriver::kOutput;
    r.block = blocks;
    driver.call(m, r);
    m.advanceTo(m.now() + length);
    m.mixer().renderUntil(m.now());
    return {sink.samples};
}

// A 1 kHz sine sampled at 9,174 Hz (time constant 147) comes out at 1 kHz
// at the mixer's rate; its image at 8,174 Hz, which a sample-and-hold or
// nearest-sample resampler leaves strong, is at least 40 dB down.
TEST(SoundBlaster, ResamplesBandLimitedAtTheTimeConstantsRate) {
    const auto blocks = SineBlock(147, 1000.0, 9174);
    const Playback p = Play(blocks, true, 1'100'000'000);
    const std::size_t from = Mixer::kSampleRate / 10;
    const std::size_t count = Mixer::kSampleRate / 2;
    ASSERT_GE(p.samples.size(), from + count);
    const double tone = Level(p.samples, from, count, 1000.0);
    const double image = Level(p.samples, from, count, 9174.3 - 1000.0);
    const double offTone = Level(p.samples, from, count, 1040.0);
    EXPECT_NEAR(tone, 100.0 / 128.0 * kVoiceGain, 0.02);
    EXPECT_LT(offTone, tone / 100.0) << "the tone is at 1 kHz, not beside it";
    EXPECT_LT(image, tone / 100.0);
}

// Image rejection of the resampler: a voice at 9,174 Hz (time constant 147)
// holds nothing above its Nyquist frequency, 4,587 Hz, so whatever the mix
// holds above 4.6 kHz is an image. A tone of the speech band, half a second:
// the power above 4.6 kHz stays at least 85 dB below the tone's; up to 4 kHz
// (the voice's own upper limit) at least 75 dB; close to the Nyquist
// frequency the kernel's transition band lets more through.
TEST(SoundBlaster, ImagesAboveTheVoicesNyquistFrequencyAreRejected) {
    struct Case {
        double hz;
        double rejectionDb;
    };
    const Case cases[] = {{200, 85},  {1000, 85}, {2000, 85}, {3000, 85},
                          {3400, 85}, {3800, 75}, {4000, 75}, {4200, 50}};
    for (const Case& c : cases) {
        const auto blocks = SineBlock(147, c.hz, 9174 / 2 + 1000);
        const Playback p = Play(blocks, true, 700'000'000);
        const std::vector<float> x =
            testing::ToFloat(std::span(p.samples).subspan(Mixer::kSampleRate / 10, Mixer::kSampleRate / 2));
        const double tone = testing::BandPower(x, Mixer::kSampleRate, 0.0, 4587.0);
        const double images = testing::BandPower(x, Mixer::kSampleRate, 4600.0, Mixer::kSampleRate / 2.0);
        EXPECT_LT(10.0 * std::log10(images / tone), -c.rejectionDb) << c.hz << " Hz";
    }
}

TEST(SoundBlaster, SpeakerOffPlaysSilentlyForTheSameTime) {
    const auto blocks = SineBlock(147, 1000.0, 2000);
    const Playback p = Play(blocks, false, 300'000'000);
    for (std::int16_t s : p.samples) ASSERT_EQ(s, 0);
}

TEST(SoundBlaster, SoundEndsWithTheSample) {
    // 2,000 samples at 9,174 Hz: 218 ms, then silence.
    const auto blocks = SineBlock(147, 1000.0, 2000);
    const Playback p = Play(blocks, true, 400'000'000);
    const auto frameAt = [](double ms) { return static_cast<std::size_t>(ms * Mixer::kSampleRate / 1000.0); };
    EXPECT_GT(Level(p.samples, frameAt(150), 2000, 1000.0), 0.1);
    for (std::size_t i = frameAt(230); i < p.samples.size(); ++i) ASSERT_EQ(p.samples[i], 0) << i;
}

TEST(SoundBlaster, DspResetAnswersAaAndVersionIs201) {
    Machine m;
    m.powerOn();
    m.out8(SoundBlaster::kResetPort, 1);
    m.out8(SoundBlaster::kResetPort, 0);
    EXPECT_NE(m.in8(SoundBlaster::kDataAvailablePort) & 0x80, 0);
    EXPECT_EQ(m.in8(SoundBlaster::kReadDataPort), 0xAA);
    EXPECT_EQ(m.in8(SoundBlaster::kDataAvailablePort) & 0x80, 0);
    m.out8(SoundBlaster::kWritePort, 0xE1);
    EXPECT_EQ(m.in8(SoundBlaster::kReadDataPort), 0x02);
    EXPECT_EQ(m.in8(SoundBlaster::kReadDataPort), 0x01);
}

}  // namespace
}  // namespace pc
