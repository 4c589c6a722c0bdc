// The FM chip's samples are the core's own whichever way the machine gets
// them: rendered in step on the machine's thread, on a thread of their own
// for a sink that takes late samples, or skipped while the chip is silent
// and run through unheard before its next write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/opl.h"
#include "pc/opl_core.h"

namespace pc {
namespace {

struct Recorder : AudioSink {
    std::vector<std::int16_t> samples;
    void consume(const std::int16_t* s, std::size_t frames) override { samples.insert(samples.end(), s, s + frames); }
};
struct LateRecorder final : Recorder {
    bool takesLateSamples() const override { return true; }
};

struct Step {
    Nanoseconds wait;  // before the writes
    std::vector<std::pair<std::uint8_t, std::uint8_t>> writes;
};

// Silence from power-on, a tone with the hi-hat (rhythm mode), the notes let
// go and released fast, their frequencies cleared (the chip then stands
// still), a long silence, and a second tone, with an attack that takes a
// while, held for long enough that the frames pass the end of the render
// thread's ring.
const std::vector<Step>& Script() {
    static const std::vector<Step> steps{
        {150'000'000,
         {{0x20, 0x21},
          {0x23, 0x21},
          {0x40, 0x10},
          {0x43, 0x00},
          {0x60, 0xF0},
          {0x63, 0xF0},
          {0x80, 0x0F},
          {0x83, 0x0F},
          {0xA0, 0x41},
          {0xB0, 0x32},
          {0x31, 0x01},
          {0x51, 0x00},
          {0x71, 0xF0},
          {0x91, 0x0F},
          {0xA7, 0x01},
          {0xB7, 0x0A},
          {0xBD, 0x21}}},
        {250'000'000, {{0xB0, 0x12}, {0xBD, 0x00}}},
        {200'000'000, {{0xA0, 0x00}, {0xB0, 0x00}, {0xA7, 0x00}, {0xB7, 0x00}}},
        {400'000'000, {{0x60, 0x76}, {0x63, 0x76}, {0xA0, 0x98}, {0xB0, 0x31}}},
        {1'500'000'000, {}},
    };
    return steps;
}

std::vector<std::int16_t> RunScript(std::string_view core, Recorder& sink, std::vector<OplWrite>* writes = nullptr) {
    Machine m;
    EXPECT_TRUE(m.opl()->setCore(core));
    m.opl()->setCaptureEnabled(writes != nullptr);
    const Attachment attached = m.mixer().attachSink(sink);
    m.powerOn();
    for (const Step& step : Script()) {
        m.advanceTo(m.now() + step.wait);
        for (const auto& [reg, value] : step.writes) {
            m.out8(kOplAddressPort, reg);
            m.out8(kOplDataPort, value);
        }
    }
    m.mixer().renderUntil(m.now());
    m.mixer().flush();
    if (writes != nullptr) writes->assign(m.opl()->capturedWrites().begin(), m.opl()->capturedWrites().end());
    return sink.samples;
}

// The same writes on a bare core, each on its frame, every sample run, mixed
// as the mixer mixes a lone FM chip.
std::vector<std::int16_t> CoreAlone(OplCore core, const std::vector<OplWrite>& writes, std::size_t frames) {
    const auto chip = MakeOplEmulator(core, Mixer::kSampleRate);
    std::vector<float> out(frames, 0.0f);
    std::size_t done = 0;
    const auto runTo = [&](std::size_t end) {
        chip->generate(out.data() + done, end - done);
        done = end;
    };
    for (const OplWrite& w : writes) {
        runTo(static_cast<std::size_t>(Mixer::frameAt(w.time)));
        chip->write(w.reg, w.value);
    }
    runTo(frames);
    std::vector<std::int16_t> samples(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        samples[n] = static_cast<std::int16_t>(std::lrint(SoftLimit(kFmGain * out[n]) * 32767.0f));
    }
    return samples;
}

TEST(OplRenderPaths, InStepOnItsOwnThreadAndAfterSilenceTheSamplesAreTheCoresOwn) {
    for (OplCore core : {OplCore::Nuked, OplCore::Woody, OplCore::Mame}) {
        const std::string_view name = OplCoreName(core);
        SCOPED_TRACE(name);
        Recorder inStep;
        std::vector<OplWrite> writes;
        const auto reference = RunScript(name, inStep, &writes);
        LateRecorder late;
        const auto threaded = RunScript(name, late);
        ASSERT_GT(reference.size(), 50'000u);
        EXPECT_EQ(threaded, reference);
        // Cut only at the writes: the same for a core that sounds the same
        // however its frames are cut (the DOSBox one does not: its thread
        // keeps the mixer's cuts).
        if (MakeOplEmulator(core, Mixer::kSampleRate)->sameHoweverCut()) {
            EXPECT_EQ(CoreAlone(core, writes, reference.size()), reference);
        }
        // Both tones sound.
        const auto peak = [&](double from, double to) {
            int most = 0;
            const auto frame = [](double seconds) { return static_cast<std::size_t>(seconds * Mixer::kSampleRate); };
            for (std::size_t n = frame(from); n < frame(to); ++n) {
                most = std::max(most, std::abs(int{reference[n]}));
            }
            return most;
        };
        EXPECT_GT(peak(0.16, 0.39), 1000);
        EXPECT_GT(peak(1.01, 1.14), 1000);
        EXPECT_LT(peak(0.45, 0.99), 20) << "released";
        EXPECT_EQ(peak(0.0, 0.14), 0);
    }
}

// Any number of sinks: one attached for a stretch of the run gets exactly
// the frames of that stretch, whether it takes late samples (the FM chip
// then renders on its own thread, and the mix held back is handed over as
// the sink goes) or not (the chip renders in step from its coming on).
TEST(OplRenderPaths, ASinkAttachedForAStretchGetsThatStretchOfTheMix) {
    for (const bool partLate : {true, false}) {
        SCOPED_TRACE(partLate ? "late" : "in step");
        Machine m;
        LateRecorder whole;
        Recorder inStep;
        LateRecorder late;
        Recorder& part = partLate ? static_cast<Recorder&>(late) : inStep;
        const Attachment wholeAttached = m.mixer().attachSink(whole);
        m.powerOn();
        Attachment partAttached;
        std::int64_t from = 0, until = 0;
        int index = 0;
        for (const Step& step : Script()) {
            m.advanceTo(m.now() + step.wait);
            if (index == 1) {
                partAttached = m.mixer().attachSink(part);
                from = Mixer::frameAt(m.now());
            }
            if (index == 4) {
                partAttached.detach();
                until = Mixer::frameAt(m.now());
            }
            for (const auto& [reg, value] : step.writes) {
                m.out8(kOplAddressPort, reg);
                m.out8(kOplDataPort, value);
            }
            ++index;
        }
        m.mixer().renderUntil(m.now());
        m.mixer().flush();
        ASSERT_GT(until - from, 10'000);
        ASSERT_EQ(part.samples.size(), static_cast<std::size_t>(until - from));
        EXPECT_TRUE(std::equal(part.samples.begin(), part.samples.end(), whole.samples.begin() + from));
        EXPECT_EQ(whole.samples.size(), static_cast<std::size_t>(Mixer::frameAt(m.now())));
    }
}

// The silence the skipping relies on: whenever the core says it stands
// still, it puts out nothing but 0 until written. It says so when cleared,
// and never while a note sounds, is released with its phase still turning,
// or while an attack rate or rhythm mode is set.
TEST(OplRenderPaths, NukedSaysItIsSilentOnlyWhenItIs) {
    const auto chip = MakeOplEmulator(OplCore::Nuked, Mixer::kSampleRate);
    const auto run = [&](std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> writes, std::size_t frames) {
        for (const auto& [reg, value] : writes) chip->write(reg, value);
        chip->generate(nullptr, frames);
        if (!chip->silentUntilWritten()) return false;
        std::vector<float> out(20'000, 0.0f);
        chip->generate(out.data(), out.size());
        for (float sample : out) EXPECT_EQ(sample, 0.0f);
        return true;
    };
    EXPECT_TRUE(run({}, 10));
    EXPECT_FALSE(run({{0x60, 0xF0}}, 10)) << "an attack rate set: the cleared envelope may rise";
    EXPECT_FALSE(run({{0x20, 0x21}, {0x80, 0x0F}, {0x83, 0x0F}, {0xA0, 0x41}, {0x63, 0xF0}, {0xB0, 0x32}}, 2000));
    EXPECT_FALSE(run({{0xB0, 0x12}}, 20'000)) << "released, but its phase still turns";
    for (int stop = 0; stop < 8; ++stop)
        run({{0xA0, 0x00}, {0xB0, 0x00}}, 997);  // its phase stands wherever it stopped
    EXPECT_FALSE(run({{0xBD, 0x20}}, 10)) << "rhythm mode";
}

}  // namespace
}  // namespace pc
