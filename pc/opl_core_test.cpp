#include "pc/opl_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pc/mixer.h"

namespace pc {
namespace {

constexpr OplCore kCores[] = {OplCore::Nuked, OplCore::Woody, OplCore::Mame};

// Operator register offsets of a channel's modulator; its carrier is 3 on.
std::uint8_t Modulator(int channel) { return static_cast<std::uint8_t>(channel % 3 + channel / 3 * 8); }

// Channel `channel` as a full-level sine of about 520 Hz: the carrier at
// total level 0, attack at once, held at its sustain level 0; the
// modulator silent.
void KeyFullLevelSine(OplEmulator& chip, int channel, std::uint8_t attackRate = 15) {
    const std::uint8_t mod = Modulator(channel);
    const auto car = static_cast<std::uint8_t>(mod + 3);
    const auto ch = static_cast<std::uint8_t>(channel);
    for (std::uint8_t op : {mod, car}) {
        chip.write(static_cast<std::uint8_t>(0x20 + op), 0x21);
        chip.write(static_cast<std::uint8_t>(0x60 + op), static_cast<std::uint8_t>(attackRate << 4));
        chip.write(static_cast<std::uint8_t>(0x80 + op), 0x00);
    }
    chip.write(static_cast<std::uint8_t>(0x40 + mod), 0x3F);
    chip.write(static_cast<std::uint8_t>(0x40 + car), 0x00);
    chip.write(static_cast<std::uint8_t>(0xC0 + ch), 0x00);
    chip.write(static_cast<std::uint8_t>(0xA0 + ch), 0xAE);
    chip.write(static_cast<std::uint8_t>(0xB0 + ch), 0x32);
}

// 50 ms of `channels` full-level sines, keyed together, after 10 ms to settle.
std::vector<float> FullLevelSines(OplCore core, int channels, std::uint8_t attackRate = 15) {
    const auto chip = MakeOplEmulator(core, Mixer::kSampleRate);
    for (int c = 0; c < channels; ++c) KeyFullLevelSine(*chip, c, attackRate);
    chip->generate(nullptr, Mixer::kSampleRate / 100);
    std::vector<float> out(Mixer::kSampleRate / 20, 0.0f);
    chip->generate(out.data(), out.size());
    return out;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// Full-level channels added one by one: each adds a full channel's level
// until the core saturates. The chip's full scale (+-1) takes eight; the MAME
// model, at twice the level, saturates from four on.
TEST(OplCore, EachCoreSaturatesAtItsOwnCeiling) {
    struct Case {
        OplCore core;
        int cleanChannels;   // the most full-level channels the core renders unclipped
        float channelLevel;  // one full-level channel, in the chip's full scale
        float ceiling;       // the core's saturation level
    };
    const Case cases[] = {
        {OplCore::Nuked, 8, 4085.0f / 32768, 1.0f},
        {OplCore::Woody, 8, 4096.0f / 32768, 1.0f},
        {OplCore::Mame, 4, 8192.0f / 65536, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OplCoreName(c.core));
        const float one = Peak(FullLevelSines(c.core, 1));
        EXPECT_NEAR(one, c.channelLevel, 0.0005f);
        for (int n = 2; n <= 9; ++n) {
            const float peak = Peak(FullLevelSines(c.core, n));
            if (n <= c.cleanChannels) {
                EXPECT_NEAR(peak, one * static_cast<float>(n), 0.0005f * static_cast<float>(n)) << n << " channels";
            } else {
                EXPECT_NEAR(peak, c.ceiling, 0.001f) << n << " channels: saturated";
            }
        }
    }
}

// Operators left as the reset leaves them (attack rate 0 among the zeros),
// a note keyed on and, 100 ms later, off: the chip never starts the attack,
// so nothing sounds. The MAME model sounds the released note at nearly full
// level, for as long as the release (rate 0) lasts.
TEST(OplCore, AttackRateZeroKeepsANoteSilentExceptOnTheMameModel) {
    struct Case {
        OplCore core;
        bool audible;
    };
    const Case cases[] = {{OplCore::Nuked, false}, {OplCore::Woody, false}, {OplCore::Mame, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(OplCoreName(c.core));
        const auto chip = MakeOplEmulator(c.core, Mixer::kSampleRate);
        chip->write(0xA0, 0x81);
        chip->write(0xB0, 0x35);
        chip->generate(nullptr, Mixer::kSampleRate / 10);
        chip->write(0xB0, 0x15);
        std::vector<float> out(Mixer::kSampleRate / 10, 0.0f);
        chip->generate(out.data(), out.size());
        if (c.audible) {
            EXPECT_GT(Peak(out), 0.05f);
        } else {
            EXPECT_LT(Peak(out), 0.0002f);  // below -74 dB
        }
    }
}

// The same note written at the same moment on any one of the nine channels
// sounds on the same samples, as on the YM3812's one output: no channel is
// a sample early or late, none filtered apart from the others.
TEST(OplCore, EveryChannelSoundsOnTheSameSamples) {
    for (const OplCore core : kCores) {
        SCOPED_TRACE(OplCoreName(core));
        const auto render = [&](int channel) {
            const auto chip = MakeOplEmulator(core, Mixer::kSampleRate);
            chip->generate(nullptr, 100);
            KeyFullLevelSine(*chip, channel);
            std::vector<float> out(Mixer::kSampleRate / 50, 0.0f);
            chip->generate(out.data(), out.size());
            return out;
        };
        const std::vector<float> first = render(0);
        ASSERT_GT(Peak(first), 0.1f);
        for (int channel = 1; channel < 9; ++channel) {
            const std::vector<float> other = render(channel);
            std::size_t differing = 0;
            for (std::size_t n = 0; n < first.size(); ++n) differing += other[n] != first[n];
            EXPECT_EQ(differing, 0u) << "channel " << channel << " against channel 0";
        }
    }
}

// A core that says its frames may be cut anywhere renders them the same in
// one call as in pieces of any size, through vibrato and tremolo at full
// depth, a note released to silence inside a piece and keyed again, and
// rhythm mode's noise. The DOSBox core decides per block of its own, from
// where each call starts, whether a channel takes part: one released to
// silence inside a block runs on to the block's end, which moves its
// envelope's timing when it is keyed again. It says no.
TEST(OplCore, ACoreThatMayBeCutAnywhereSoundsTheSameInPieces) {
    const auto render = [](OplCore core, std::initializer_list<std::size_t> pieces) {
        const auto chip = MakeOplEmulator(core, Mixer::kSampleRate);
        std::vector<float> out(Mixer::kSampleRate / 2, 0.0f);
        std::size_t done = 0;
        const auto run = [&](std::size_t frames) {
            for (auto piece = pieces.begin(); done < frames;
                 piece = piece + 1 == pieces.end() ? pieces.begin() : piece + 1) {
                const std::size_t n = std::min(*piece, frames - done);
                chip->generate(out.data() + done, n);
                done += n;
            }
        };
        chip->write(0xBD, 0xC0);  // deep tremolo and vibrato
        KeyFullLevelSine(*chip, 0);
        chip->write(0x23, 0xE1);  // the carrier with tremolo and vibrato
        chip->write(0x80, 0x0F);  // both operators released fast once let go
        chip->write(0x83, 0x0F);
        run(out.size() / 4);
        chip->write(0xB0, 0x12);  // let go: silent within a few milliseconds
        run(out.size() * 3 / 8);
        chip->write(0x60, 0x76);  // keyed again, with an attack that takes a while
        chip->write(0x63, 0x76);
        chip->write(0xB0, 0x32);
        run(out.size() / 2);
        chip->write(0xBD, 0xE1);  // rhythm mode, hi-hat
        chip->write(0xA7, 0x80);
        chip->write(0xB7, 0x0A);
        chip->write(0x51, 0x00);
        chip->write(0x71, 0xF0);
        run(out.size());
        return std::pair{out, chip->sameHoweverCut()};
    };
    for (const OplCore core : kCores) {
        SCOPED_TRACE(OplCoreName(core));
        const auto [whole, claimsIt] = render(core, {Mixer::kSampleRate});
        const auto [inPieces, unused] = render(core, {1, 7, 50, 333, 600, 1024});
        ASSERT_GT(Peak(whole), 0.05f);
        EXPECT_EQ(whole == inPieces, claimsIt);
        EXPECT_EQ(claimsIt, core != OplCore::Woody);
    }
}

}  // namespace
}  // namespace pc
