/*
 * Drives the speaker through the emulated ports and measures the 16-bit samples that leave the
 * mixer. Tests set channel 2 and port 61h, advance machine time, render the mix up to that time
 * and then examine the captured samples for pitch, peak, aliasing or edge position. Rendering has
 * to follow the advance, because the capture is read right afterwards. Many checks skip the start
 * of a capture, where the coupling's high-pass is still settling after the first step.
 */
#include "pc/speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/pit.h"

namespace pc {
namespace {

constexpr double kRate = Mixer::kSampleRate;
constexpr Nanoseconds kMs = 1'000'000;
constexpr double kFullStep = kSpeakerGain * 32767.0;  // a step from low to high, in samples

// Appends and never clears, so with the fixture's sink attached from power-on an index into
// samples is also a frame number.
struct CaptureSink final : AudioSink {
    std::vector<std::int16_t> samples;
    void consume(const std::int16_t* s, std::size_t frames) override { samples.insert(samples.end(), s, s + frames); }
};

// SetTone as a program does it: channel 2, low then high byte, mode 3.
void ProgramChannel2(Machine& m, std::uint32_t divisor) {
    m.out8(0x43, 0xB6);
    // Divisor 1193 is 0x04A9: A9 goes out first, then 04. A divisor of 65536 does not fit in two
    // bytes and is passed as 0.
    m.out8(0x42, static_cast<std::uint8_t>(divisor));
    m.out8(0x42, static_cast<std::uint8_t>(divisor >> 8));
}

void SetSpeakerBits(Machine& m, std::uint8_t bits) {
    // Keeps the enable bits 2 and 3 as they were and replaces bits 0 and 1. The status bits 4 and
    // 5 from the read are masked off rather than written back.
    m.out8(0x61, static_cast<std::uint8_t>((m.in8(0x61) & 0x0C) | bits));
}

struct SpeakerTest : ::testing::Test {
    SpeakerTest() {
        m.powerOn();
        attached = m.mixer().attachSink(sink);
    }
    // Renders up to time t and returns the samples from `from` on.
    std::vector<double> renderUntil(Nanoseconds t, Nanoseconds from = 0) {
        // Advancing the clock alone does not guarantee that the mix has reached t, so it is
        // rendered explicitly before the samples are copied.
        m.advanceTo(t);
        m.mixer().renderUntil(m.now());
        const auto first = static_cast<std::size_t>(Mixer::frameAt(from));
        return {sink.samples.begin() + static_cast<std::ptrdiff_t>(first), sink.samples.end()};
    }
    Machine m;
    CaptureSink sink;
    // Declared last and so destroyed first, while the sink and the machine still exist.
    Attachment attached;
};

// Frequency from the rising zero crossings, interpolated between samples.
double ZeroCrossingHz(const std::vector<double>& x) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t n = 1; n < x.size(); ++n) {
        if (x[n - 1] < 0.0 && x[n] >= 0.0) {
            // The share of the sample interval before the crossing: from -1 to 3 it is -1 / (-1 -
            // 3) = 0.25, a quarter of a sample after n - 1.
            const double at = static_cast<double>(n - 1) + x[n - 1] / (x[n - 1] - x[n]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    // Crossings enclose one period fewer than their number: three of them spread over 100 samples
    // are two periods of 50 samples. The signal needs at least two crossings.
    return (crossings - 1) * kRate / (last - first);
}

// Forward radix-2 transform on a copy of the input; the size must be a power of two.
std::vector<std::complex<double>> Fft(std::vector<std::complex<double>> a) {
    const std::size_t n = a.size();
    // Bit-reversal order: j counts upwards with its carry running from the top bit down. For n =
    // 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j exchanges each pair once instead
    // of undoing it.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const auto w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                // Both u and v are values, not references, so the first store below does not
                // disturb the second.
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    return a;
}

// The strongest component below 20 kHz that is no harmonic of f0, in dB
// relative to the fundamental: what folded back from above the Nyquist
// frequency (4-term Blackman-Harris window, 16,384 points).
double WorstAliasDb(const std::vector<double>& x, double f0) {
    constexpr std::size_t kN = 16384;
    std::vector<std::complex<double>> a(kN);
    // x must hold at least 16,384 samples; later ones are ignored. The window's very low side
    // lobes keep leakage from the harmonics from passing for aliases.
    for (std::size_t n = 0; n < kN; ++n) {
        const double p = 2.0 * std::numbers::pi * static_cast<double>(n) / (kN - 1);
        const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
        a[n] = x[n] * w;
    }
    const auto spectrum = Fft(a);
    const double binHz = kRate / kN;
    const auto level = [&](std::size_t bin) { return std::abs(spectrum[bin]); };
    const auto f0Bin = static_cast<std::size_t>(std::lround(f0 / binHz));
    double fundamental = 0.0;
    // The fundamental seldom falls on a bin centre and the window spreads it over several bins, so
    // the highest of the nine around it is taken.
    for (std::size_t b = f0Bin - 4; b <= f0Bin + 4; ++b) fundamental = std::max(fundamental, level(b));
    double worst = 0.0;
    // Starts at about 20 Hz to leave out any constant offset and its leakage.
    for (std::size_t b = static_cast<std::size_t>(20.0 / binHz); static_cast<double>(b) * binHz < 20'000.0; ++b) {
        const double f = static_cast<double>(b) * binHz;
        const double harmonic = std::round(f / f0) * f0;
        // Bins within eight of a harmonic belong to that harmonic. Near 0 Hz the nearest multiple
        // is 0, which is no harmonic: with f0 = 2,998 a component at 100 Hz still counts as an
        // alias.
        if (harmonic > 0.0 && std::fabs(f - harmonic) < 8 * binHz) continue;
        worst = std::max(worst, level(b));
    }
    return 20.0 * std::log10(worst / fundamental);
}

TEST_F(SpeakerTest, ToneHasThePitchOfTheDivisor) {
    const std::uint32_t divisors[] = {65536, 11932, 2711, 1193, 398, 119};
    for (const std::uint32_t d : divisors) {
        // A new machine for each divisor starts time and capture at zero, so no earlier tone
        // reaches into the measurement.
        Machine machine;
        machine.powerOn();
        CaptureSink capture;
        const Attachment captured = machine.mixer().attachSink(capture);
        // The timer takes a loaded count of 0 as 65,536, its longest period, about 18.2 Hz.
        ProgramChannel2(machine, d == 65536 ? 0 : d);
        SetSpeakerBits(machine, 0x03);
        machine.advanceTo(2'500 * kMs);
        machine.mixer().renderUntil(machine.now());
        // Drops the first half second, in which the high-pass still shifts the wave; an offset
        // could move or hide zero crossings.
        const std::vector<double> steady(capture.samples.begin() + static_cast<std::ptrdiff_t>(kRate / 2),
                                         capture.samples.end());
        const double expected = 1'193'182.0 / d;
        // The tolerance is relative: about 2 Hz at 10,027 Hz, but under 0.004 Hz at 18.2 Hz, where
        // the two seconds left hold some 36 periods.
        EXPECT_NEAR(ZeroCrossingHz(steady), expected, expected * 2e-4) << "divisor " << d;
        const auto [low, high] = std::minmax_element(steady.begin(), steady.end());
        // Pitch alone would also pass for a faint tone, so the swing from low to high is checked
        // too.
        EXPECT_GT(*high - *low, 0.9 * kFullStep) << "divisor " << d;
    }
}

TEST_F(SpeakerTest, HighTonesAreBandLimited) {
    for (const std::uint32_t d : {398u, 119u}) {  // 2,998 Hz and 10,027 Hz
        Machine machine;
        machine.powerOn();
        CaptureSink capture;
        const Attachment captured = machine.mixer().attachSink(capture);
        ProgramChannel2(machine, d);
        SetSpeakerBits(machine, 0x03);
        machine.advanceTo(1'000 * kMs);
        machine.mixer().renderUntil(machine.now());
        const std::vector<double> steady(capture.samples.begin() + static_cast<std::ptrdiff_t>(kRate / 2),
                                         capture.samples.end());
        const double f0 = 1'193'182.0 / d;
        EXPECT_LT(WorstAliasDb(steady, f0), -50.0) << "divisor " << d;

        // The same square wave sampled point by point folds back far above that.
        std::vector<double> naive(steady.size());
        for (std::size_t n = 0; n < naive.size(); ++n) {
            // High for the first half of each period, judged at the sample instant alone. The +-1
            // scale does not matter, because the result is relative to the fundamental.
            naive[n] = std::fmod(static_cast<double>(n) * f0 / kRate, 1.0) < 0.5 ? 1.0 : -1.0;
        }
        // Proves that the measurement can see aliasing; without it a detector that finds nothing
        // would pass the check above.
        EXPECT_GT(WorstAliasDb(naive, f0), -40.0) << "divisor " << d;
    }
}

TEST_F(SpeakerTest, WithoutGateAndDataTogetherThereIsAClickOrSilence) {
    ProgramChannel2(m, 1193);
    struct Case {
        std::uint8_t bits;
        double minPeak, maxPeak;  // over the first 100 ms, in samples
    };
    const Case cases[] = {
        {0x00, 0.0, 0.0},                           // nothing
        {0x01, 0.0, 0.0},                           // gate alone: the wave never reaches the speaker
        {0x02, 0.95 * kFullStep, 1.1 * kFullStep},  // data alone: the held level clicks once
    };
    const auto peak = [](const std::vector<double>& x) {
        double p = 0.0;
        for (double v : x) p = std::max(p, std::fabs(v));
        return p;
    };
    Nanoseconds start = 0;
    for (const Case& c : cases) {
        SetSpeakerBits(m, c.bits);
        // The first 100 ms hold the click, if there is one; the later window from 400 to 500 ms
        // must have decayed to within one sample step.
        const std::vector<double> click = renderUntil(start + 100 * kMs, start);
        const std::vector<double> after = renderUntil(start + 500 * kMs, start + 400 * kMs);
        EXPECT_GE(peak(click), c.minPeak) << int{c.bits};
        EXPECT_LE(peak(click), c.maxPeak) << int{c.bits};
        EXPECT_LE(peak(after), 1.0) << int{c.bits} << ": a held level decays to silence";
        // Dropping the data bit is a step of its own. The half second up to the next start lets it
        // decay before another case is measured.
        SetSpeakerBits(m, 0x00);
        start += 1'000 * kMs;
        renderUntil(start);
    }
}

TEST_F(SpeakerTest, ToneAboveNyquistIsSilent) {
    ProgramChannel2(m, 20);  // 59.7 kHz
    SetSpeakerBits(m, 0x03);
    // Divisor 20 is held at its mean level of 0.5, which still clicks when switched on; the first
    // 200 ms are left out for that reason.
    const std::vector<double> x = renderUntil(1'000 * kMs, 200 * kMs);
    for (double v : x) ASSERT_LE(std::fabs(v), 1.0);
}

TEST_F(SpeakerTest, StepLandsAtItsExactTimeBehindTheFixedLatency) {
    const Nanoseconds times[] = {100'002'011, 200'010'057, 300'018'103, 400'000'000};  // spread over a frame
    for (const Nanoseconds t : times) {
        // The four times fall at different points within a frame, so an edge rounded to whole
        // samples would miss the tolerance.
        m.advanceTo(t);
        SetSpeakerBits(m, 0x02);  // the level rises now, when the write is done
        // Taken after the port accesses, which themselves use machine time. The result is a
        // fractional frame number and compares directly with an index into the capture.
        const double position = static_cast<double>(m.now()) * kRate / 1e9 + Speaker::kLatencyFrames;
        const std::vector<double> x = renderUntil(t + 10 * kMs);
        // Where the rendered edge passes half its height.
        std::size_t n = static_cast<std::size_t>(position) - 4;
        while (x[n + 1] < 0.5 * kFullStep) ++n;
        // Linear interpolation between the two samples around half height: with a half height of
        // 400 and samples of 100 and 700 the crossing lies 300 / 600 = 0.5 past n.
        const double crossing = static_cast<double>(n) + (0.5 * kFullStep - x[n]) / (x[n + 1] - x[n]);
        EXPECT_NEAR(crossing, position, 0.1) << t;  // PIT clock grid 0.04, interpolation 0.04
        // The falling step has 80 ms to decay before the next rising one, which would otherwise
        // start from a shifted baseline.
        SetSpeakerBits(m, 0x00);
        renderUntil(t + 90 * kMs);
    }
}

TEST_F(SpeakerTest, ToneKeepsItsPhaseWhileNoSinkListens) {
    attached.detach();
    ProgramChannel2(m, 1193);
    SetSpeakerBits(m, 0x03);
    m.advanceTo(1'000 * kMs);
    SetSpeakerBits(m, 0x01);  // data off and on again: the count runs on
    // The gate bit stays set during the pause, so the count is not reloaded when data returns.
    m.spend(3 * kMs);
    SetSpeakerBits(m, 0x03);
    // Capture resumes here, about a second in, so the 10,000 samples skipped below let the tone
    // settle after this point and not after power-on.
    attached = m.mixer().attachSink(sink);
    m.advanceTo(2'000 * kMs);
    m.mixer().renderUntil(m.now());
    const std::vector<double> steady(sink.samples.begin() + 10'000, sink.samples.end());
    EXPECT_NEAR(ZeroCrossingHz(steady), 1'193'182.0 / 1193, 0.2);
}

TEST_F(SpeakerTest, Port61ReadsBackTheBitsAndShowsTimer2AndRefresh) {
    ProgramChannel2(m, 1193);  // 1 ms period: high 597 clocks, low 596
    const Nanoseconds start = m.now();
    // The gate alone runs the count, so bit 5 can be followed while the speaker stays silent.
    SetSpeakerBits(m, 0x01);
    EXPECT_EQ(m.in8(0x61) & 0x03, 0x01);
    // Offsets near the middle of each half: 250 us is about 298 clocks and high, 750 us about 895
    // and low. The few microseconds spent on port accesses cannot change the answer.
    const std::pair<Nanoseconds, bool> samples[] = {
        {250'000, true}, {750'000, false}, {1'250'000, true}, {1'750'000, false}};
    for (const auto& [offset, high] : samples) {
        m.advanceTo(start + offset);
        EXPECT_EQ((m.in8(0x61) & 0x20) != 0, high) << offset;
    }
    SetSpeakerBits(m, 0x00);
    EXPECT_EQ(m.in8(0x61) & 0x20, 0x20) << "gate off: timer 2 output held high";
    int refreshHigh = 0;
    // Bit 4 flips about twice within these reads, so both levels must show up; the wide bounds
    // leave the starting phase open.
    for (int i = 0; i < 40; ++i) refreshHigh += (m.in8(0x61) & 0x10) != 0;  // 32 us of reads
    EXPECT_GT(refreshHigh, 5);
    EXPECT_LT(refreshHigh, 35);
}

// A program in the manner of a tick-driven tune: INT 1Ch switches notes, the
// main flow only polls the BIOS for a key.
TEST_F(SpeakerTest, TickDrivenTunePlaysWhileTheProgramWaitsForAKey) {
    struct Tune {
        int ticks = 0;
    } tune;
    // The old vector is put back after the key arrives, since the handler holds a pointer to the
    // local tune.
    const FarPtr previous = m.memory().vector(0x1C);
    m.memory().setVector(0x1C,
                         m.cpu().defineCode(
                             [](Machine& machine, void* ctx) {
                                 const int tick = ++static_cast<Tune*>(ctx)->ticks;
                                 if (tick == 1 || tick == 10) {
                                     // Whole-number division gives 2711 for 440 Hz and 1355 for
                                     // 880 Hz, the divisors that the pitch checks below use.
                                     ProgramChannel2(machine, 1'193'180 / (tick == 1 ? 440 : 880));
                                     SetSpeakerBits(machine, 0x03);
                                 }
                                 if (tick == 20) SetSpeakerBits(machine, 0x00);
                             },
                             &tune));
    struct Press final : TimedEvent {
        // 1.5 s lies after tick 27, at about 1.483 s, so the last segment examined ends before the
        // key arrives.
        explicit Press(Machine& machine) : m(machine) { due = 1'500 * kMs; }
        void fire(Nanoseconds) override { m.keyboard().pressKey(0x01); }
        Machine& m;
    } press(m);
    m.scheduler().add(press);

    int polls = 0;
    while (!m.biosKeyboard().keyAvailable()) ++polls;
    // Scan code 01h in the high byte and ASCII 1Bh in the low byte: the Escape key.
    EXPECT_EQ(m.biosKeyboard().readKey(), 0x011B);
    m.memory().setVector(0x1C, previous);
    EXPECT_NEAR(static_cast<double>(m.now()), 1.5e9, 20e3);
    // Skipped ahead from event to event: the ticks, the key, and the mix's
    // clock each millisecond (a sink listens), not a poll per port access.
    EXPECT_LT(polls, 200 + 1'500 * kMs / Mixer::kClockPeriodNs);
    m.mixer().renderUntil(m.now());

    const auto segment = [&](std::uint64_t fromTick, std::uint64_t toTick) {
        // Starts 100 ms after the tick, so the step at the note change has mostly decayed; the end
        // is the later tick itself.
        const auto from = static_cast<std::size_t>(Mixer::frameAt(Pit::periodTime(fromTick, 65536) + 100 * kMs));
        const auto to = static_cast<std::size_t>(Mixer::frameAt(Pit::periodTime(toTick, 65536)));
        return std::vector<double>(sink.samples.begin() + static_cast<std::ptrdiff_t>(from),
                                   sink.samples.begin() + static_cast<std::ptrdiff_t>(to));
    };
    EXPECT_NEAR(ZeroCrossingHz(segment(1, 10)), 1'193'182.0 / 2711, 0.5);
    EXPECT_NEAR(ZeroCrossingHz(segment(10, 20)), 1'193'182.0 / 1355, 0.5);
    for (double v : segment(22, 27)) ASSERT_LE(std::fabs(v), 2.0) << "silent after the speaker is off";
}

// The speaker's loudest tone over the FM chip at its full scale stays in
// the mixer's linear range: nothing of it is limited.
TEST_F(SpeakerTest, SpeakerOverFmAtFullLevelStaysBelowTheSoftLimit) {
    struct FullScale final : AudioSource {
        void render(std::int64_t, float* out, std::size_t frames) override {
            // Adds to the buffer instead of overwriting it, as sources share it. A constant 1.0
            // stands for full scale at every instant, so the speaker's peak is sure to meet it.
            for (std::size_t n = 0; n < frames; ++n) out[n] += 1.0f;
        }
        void discardUntil(std::int64_t) override {}
    } fm;
    // Declared after fm, so the mixer input goes before the source it refers to.
    const MixerInput fmInput = m.mixer().addSource(fm, kFmGain);
    ProgramChannel2(m, 11932);  // 100 Hz: full swings and the largest overshoot
    SetSpeakerBits(m, 0x03);
    const std::vector<double> x = renderUntil(500 * kMs);
    const double top = *std::max_element(x.begin(), x.end());
    EXPECT_LT(top, 32767.0 * kSoftLimitKnee);
    // The lower bound shows that both sources really added up; a mix that lost one of them would
    // pass the upper bound alone.
    EXPECT_GT(top, 0.95 * 32767.0 * (kFmGain + kSpeakerGain)) << "the step peaks near its full height";
}

}  // namespace
}  // namespace pc
