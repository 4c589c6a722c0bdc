#include "pc/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

struct CaptureSink final : AudioSink {
    std::vector<std::int16_t> samples;
    void consume(const std::int16_t* s, std::size_t frames) override { samples.insert(samples.end(), s, s + frames); }
};

// A device whose level changes at once (a DAC): it renders the mix up to
// now before every change, as every sound device does.
struct HeldLevel final : AudioSource {
    explicit HeldLevel(Machine& m) : machine(m) {}
    void set(float v) {
        machine.mixer().renderUntil(machine.now());
        value = v;
    }
    void render(std::int64_t firstFrame, float* out, std::size_t frames) override {
        EXPECT_EQ(firstFrame, nextFrame) << "frames come in order";
        for (std::size_t n = 0; n < frames; ++n) out[n] += value;
        nextFrame = firstFrame + static_cast<std::int64_t>(frames);
        ++renders;
    }
    void discardUntil(std::int64_t frame) override { nextFrame = discardedUntil = frame; }

    Machine& machine;
    float value = 0.0f;
    std::int64_t nextFrame = 0;
    std::int64_t discardedUntil = 0;
    int renders = 0;
};

TEST(Mixer, FrameAtIsExactIntegerTime) {
    struct Case {
        Nanoseconds t;
        std::int64_t frame;
    };
    const Case cases[] = {
        {0, 0},
        {20'114, 0},  // frame 1 starts at 20,114.25 ns
        {20'115, 1},
        {999'999'999, 49'715},
        {1'000'000'000, 49'716},
        {360'000 * kNanosecondsPerSecond, 360'000LL * 49'716},  // 100 hours, no overflow
        {360'000 * kNanosecondsPerSecond + 500'000'000, 360'000LL * 49'716 + 24'858},
    };
    for (const Case& c : cases) EXPECT_EQ(Mixer::frameAt(c.t), c.frame) << c.t;
}

TEST(Mixer, ChangeAtTimeTLandsOnFrameFloorOfTTimesRate) {
    const Nanoseconds times[] = {1'000'000, 123'456'789, 1'000'000'000, 2'000'000'017, 3'141'592'653};
    for (const Nanoseconds t : times) {
        Machine m;
        m.powerOn();
        CaptureSink sink;
        const Attachment attached = m.mixer().attachSink(sink);
        HeldLevel dac(m);
        const MixerInput dacInput = m.mixer().addSource(dac, 1.0f);
        m.advanceTo(t);
        dac.set(0.5f);
        m.advanceTo(t + 1'000'000);
        m.mixer().renderUntil(m.now());
        const std::int64_t expected = t * 49'716 / kNanosecondsPerSecond;
        ASSERT_GT(sink.samples.size(), static_cast<std::size_t>(expected)) << t;
        EXPECT_EQ(sink.samples[expected - 1], 0) << t;
        EXPECT_EQ(sink.samples[expected], 16384) << t;
        EXPECT_EQ(static_cast<std::int64_t>(sink.samples.size()), Mixer::frameAt(m.now())) << t;
    }
}

TEST(Mixer, WithoutSinkSourcesOnlyDropTheirHistory) {
    Machine m;
    m.powerOn();
    HeldLevel dac(m);
    const MixerInput dacInput = m.mixer().addSource(dac, 1.0f);
    m.advanceTo(5 * kNanosecondsPerSecond);
    dac.set(1.0f);
    EXPECT_EQ(dac.renders, 0);
    EXPECT_EQ(dac.discardedUntil, 5 * 49'716);
    // A sink attached later gets the stream from there on.
    CaptureSink sink;
    const Attachment attached = m.mixer().attachSink(sink);
    m.advanceTo(6 * kNanosecondsPerSecond);
    m.mixer().renderUntil(m.now());
    EXPECT_EQ(sink.samples.size(), 49'716u);
    EXPECT_EQ(sink.samples.front(), std::lrint(SoftLimit(1.0f) * 32767.0f));
}

// The mix's own clock: while a sink listens, the mix reaches it every
// millisecond of virtual time though no device renders it (a silent run),
// in pieces that join up; with no sink the clock stands still.
TEST(Mixer, ASinkGetsTheMixOnTheMixersClockThoughNothingSounds) {
    Machine m;
    m.powerOn();
    HeldLevel dac(m);
    const MixerInput dacInput = m.mixer().addSource(dac, 0.5f);
    struct Case {
        Nanoseconds until;
        std::int64_t frames;  // what the sink has by then
    };
    const Case cases[] = {
        {999'999, 0},  // attached at 0: the first tick is at 1 ms
        {1'000'000, Mixer::frameAt(1'000'000)},
        {10'500'000, Mixer::frameAt(10'000'000)},
        {2 * kNanosecondsPerSecond + 1, Mixer::kSampleRate * 2},
    };
    CaptureSink sink;
    {
        const Attachment attached = m.mixer().attachSink(sink);
        for (const Case& c : cases) {
            m.advanceTo(c.until);
            EXPECT_EQ(static_cast<std::int64_t>(sink.samples.size()), c.frames) << c.until;
            if (c.until == 10'500'000) dac.set(1.0f);
        }
        EXPECT_GT(dac.renders, 1000);
        const auto change = static_cast<std::size_t>(Mixer::frameAt(10'500'000));
        EXPECT_EQ(sink.samples[change - 1], 0);
        EXPECT_EQ(sink.samples[change], std::lrint(0.5f * 32767.0f));
        EXPECT_EQ(sink.samples.back(), std::lrint(0.5f * 32767.0f));
    }
    EXPECT_EQ(static_cast<std::int64_t>(sink.samples.size()), Mixer::frameAt(m.now())) << "up to its detaching";
    const int renders = dac.renders;
    m.advanceTo(5 * kNanosecondsPerSecond);
    EXPECT_EQ(dac.renders, renders) << "no sink, no rendering";
    EXPECT_EQ(dac.discardedUntil, 0) << "nor discarding until a device asks";
}

// A sink that fails (a file that cannot be written) stops the machine at
// the clock tick that met it; the frames it failed on count as rendered, so
// that nothing is rendered twice as it is detached, and the other sinks,
// attached before or after it, get every frame.
TEST(Mixer, AFailingSinkStopsTheMachineOnceAndLeavesTheMixWhole) {
    struct FailingSink final : AudioSink {
        void consume(const std::int16_t*, std::size_t) override { throw std::runtime_error("write error"); }
    };
    Machine m;
    m.powerOn();
    HeldLevel dac(m);
    const MixerInput dacInput = m.mixer().addSource(dac, 0.5f);
    FailingSink failing;
    CaptureSink heard;
    {
        Attachment failingSink = m.mixer().attachSink(failing);
        const Attachment heardSink = m.mixer().attachSink(heard);
        EXPECT_THROW(m.advanceTo(2'000'000), std::runtime_error);
        m.advanceTo(m.now() + 500'000);  // between ticks: the detach hands the rest over
        { const Attachment gone = std::move(failingSink); }
        EXPECT_EQ(dac.nextFrame, Mixer::frameAt(m.now())) << "frames come in order";
        m.advanceTo(10'000'000);
        EXPECT_EQ(static_cast<std::int64_t>(heard.samples.size()), Mixer::frameAt(10'000'000));
    }
}

// Sources summed in floating point at their gains: partial sums beyond full
// scale are not clipped, a sum within the knee comes out exact, a sum beyond
// it is limited softly, never to a flat top below full scale.
TEST(Mixer, SumsInFloatingPointAndLimitsOnlyTheFinishedSum) {
    struct Case {
        float a, gainA, b, gainB, c, gainC;
        std::int16_t sample;
    };
    const Case cases[] = {
        {1.0f, 0.4f, 0.0f, 0.3f, 0.0f, 0.0f, 13107},     {1.0f, 0.4f, -1.0f, 0.3f, 0.0f, 0.0f, 3277},
        {1.0f, 0.8f, 1.0f, 0.8f, -1.0f, 0.8f, 26214},     // 1.6 on the way, 0.8 in the end
        {-1.0f, 0.9f, -1.0f, 0.9f, 1.0f, 0.85f, -31129},  // -1.8, then -0.95: the knee itself
        {1.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 32376},      // 1.0: softly limited, 0.988
        {-1.0f, 0.8f, -1.0f, 0.8f, 0.0f, 0.0f, -32767},   // 1.6: full scale
    };
    for (const Case& c : cases) {
        Machine m;
        m.powerOn();
        CaptureSink sink;
        const Attachment attached = m.mixer().attachSink(sink);
        HeldLevel a(m), b(m), third(m);
        const MixerInput aInput = m.mixer().addSource(a, c.gainA);
        const MixerInput bInput = m.mixer().addSource(b, c.gainB);
        const MixerInput thirdInput = m.mixer().addSource(third, c.gainC);
        a.value = c.a;
        b.value = c.b;
        third.value = c.c;
        m.advanceTo(10'000'000);
        m.mixer().renderUntil(m.now());
        ASSERT_FALSE(sink.samples.empty());
        EXPECT_EQ(sink.samples.back(), c.sample)
            << c.a << " x " << c.gainA << " + " << c.b << " x " << c.gainB << " + " << c.c << " x " << c.gainC;
    }
}

// The last stage adds no clip: it is the identity up to the knee, and above
// it rises steadily, every step of the input a step of the output, until
// the output is within a sample of full scale.
TEST(Mixer, SoftLimitIsLinearToTheKneeAndNeverFlatBelowFullScale) {
    for (int i = 0; i <= 1000; ++i) {
        const float x = kSoftLimitKnee * static_cast<float>(i) / 1000.0f;
        ASSERT_EQ(SoftLimit(x), x);
        ASSERT_EQ(SoftLimit(-x), -x);
    }
    float previous = SoftLimit(kSoftLimitKnee);
    for (float x = kSoftLimitKnee + 0.001f; x < 1.1f; x += 0.001f) {
        const float y = SoftLimit(x);
        ASSERT_GT(y, previous) << x;
        ASSERT_LT(y, 1.0f) << x;
        ASSERT_EQ(SoftLimit(-x), -y);
        previous = y;
    }
    EXPECT_GT(SoftLimit(1.1f), 0.999f);
    EXPECT_LE(SoftLimit(100.0f), 1.0f);
}

}  // namespace
}  // namespace pc
