#include "pc/opl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "pc/machine.h"
#include "pc/mixer.h"

namespace pc {
namespace {

struct Recorder final : AudioSink {
    std::vector<std::int16_t> samples;
    void consume(const std::int16_t* s, std::size_t frames) override { samples.insert(samples.end(), s, s + frames); }
};

void Write(Machine& m, std::uint8_t reg, std::uint8_t value) {
    m.out8(kOplAddressPort, reg);
    m.out8(kOplDataPort, value);
}

// A sustained two-operator tone on channel 0 and, in rhythm mode, the
// hi-hat, whose sound is noise.
void PlayToneAndHiHat(Machine& m, std::uint8_t waveSelect) {
    Write(m, 0x20, 0x01);
    Write(m, 0x23, 0x01);
    Write(m, 0x40, 0x10);
    Write(m, 0x43, 0x00);
    Write(m, 0x60, 0xF0);
    Write(m, 0x63, 0xF0);
    Write(m, 0x80, 0x00);
    Write(m, 0x83, 0x00);
    Write(m, 0xE0, waveSelect);
    Write(m, 0xE3, waveSelect);
    Write(m, 0xA0, 0x41);
    Write(m, 0xB0, 0x32);
    Write(m, 0x31, 0x01);
    Write(m, 0x51, 0x00);
    Write(m, 0x71, 0xF0);
    Write(m, 0x91, 0x07);
    Write(m, 0xA7, 0x01);
    Write(m, 0xB7, 0x0A);
    Write(m, 0xBD, 0x21);
}

// Powers a machine on with the given core, lets `play` write to the chip and
// records 50 ms of the mix.
template <typename Play>
std::vector<std::int16_t> Render(std::string_view core, Play play, Nanoseconds length = 50'000'000) {
    Machine m;
    EXPECT_TRUE(m.opl()->setCore(core));
    Recorder sink;
    const Attachment attached = m.mixer().attachSink(sink);
    m.powerOn();
    play(m);
    m.advanceTo(m.now() + length);
    m.mixer().renderUntil(m.now());
    return sink.samples;
}

bool Audible(const std::vector<std::int16_t>& samples) {
    for (std::int16_t s : samples) {
        if (std::abs(s) > 200) return true;
    }
    return false;
}

// Two machines run side by side, a millisecond each in turn, as two tests
// or two captures in one process might: each renders what it renders alone.
TEST(Opl, RendersTheSameSamplesEveryRunAlsoSideBySide) {
    for (std::string_view core : {"nuked", "woody", "mame"}) {
        SCOPED_TRACE(core);
        const auto alone = Render(core, [](Machine& m) { PlayToneAndHiHat(m, 0); });
        ASSERT_TRUE(Audible(alone));
        EXPECT_EQ(alone, Render(core, [](Machine& m) { PlayToneAndHiHat(m, 0); }));

        Machine a, b;
        Recorder sinkA, sinkB;
        std::vector<Attachment> attached;
        for (auto [m, sink] : {std::pair{&a, &sinkA}, std::pair{&b, &sinkB}}) {
            ASSERT_TRUE(m->opl()->setCore(core));
            attached.push_back(m->mixer().attachSink(*sink));
            m->powerOn();
            PlayToneAndHiHat(*m, 0);
        }
        for (int ms = 0; ms < 50; ++ms) {
            for (Machine* m : {&a, &b}) {
                m->advanceTo(m->now() + 1'000'000);
                m->mixer().renderUntil(m->now());
            }
        }
        EXPECT_EQ(sinkA.samples, sinkB.samples);
        const std::size_t n = std::min(alone.size(), sinkA.samples.size());
        EXPECT_TRUE(std::equal(alone.begin(), alone.begin() + static_cast<std::ptrdiff_t>(n), sinkA.samples.begin()));
    }
}

// Register 01h written before and after the notes, with the same timing in
// every case.
std::vector<std::int16_t> RenderWaves(std::string_view core, std::uint8_t before, std::uint8_t wave,
                                      std::uint8_t after) {
    return Render(core, [&](Machine& m) {
        Write(m, 0x01, before);
        PlayToneAndHiHat(m, wave);
        Write(m, 0x01, after);
    });
}

TEST(Opl, WaveSelectHasNoEffectWhileRegister01Bit5IsClear) {
    for (std::string_view core : {"nuked", "woody", "mame"}) {
        SCOPED_TRACE(core);
        const auto sine = RenderWaves(core, 0x00, 0, 0x00);
        // Half-sine selected but never enabled: still the sine.
        EXPECT_EQ(sine, RenderWaves(core, 0x00, 1, 0x00));
        // Enabled before or after the E0h writes: the stored half-sine sounds.
        EXPECT_NE(sine, RenderWaves(core, 0x20, 1, 0x20));
        EXPECT_NE(sine, RenderWaves(core, 0x00, 1, 0x20));
        // Enabled, then disabled again: the sine, at the latest once the first
        // frames are past.
        const auto reDisabled = RenderWaves(core, 0x20, 1, 0x00);
        ASSERT_EQ(sine.size(), reDisabled.size());
        const std::size_t settled = 100;
        // (The DOSBox core starts an operator's phase where the waveform it
        // has at key-on starts: its notes keyed on under the half-sine keep
        // that phase, so only the other cores give the very same samples.)
        if (core != "woody") {
            EXPECT_TRUE(std::equal(sine.begin() + settled, sine.end(), reDisabled.begin() + settled));
        }
    }
}

// Two machines on two threads at once, each rendering its tone and
// hi-hat while the other does, and the main thread drawing from rand()
// meanwhile: each gets what it renders alone, and the process's rand()
// sequence is the one it would be without them.
TEST(Opl, MachinesOnTwoThreadsRenderWhatEachRendersAloneAndLeaveRandAlone) {
    for (std::string_view core : {"nuked", "woody", "mame"}) {
        SCOPED_TRACE(core);
        const auto play = [](Machine& m) { PlayToneAndHiHat(m, 0); };
        constexpr Nanoseconds kLength = 500'000'000;  // long enough for the two to overlap
        const auto alone = Render(core, play, kLength);
        std::srand(7);
        std::vector<int> expected(1000);
        for (int& r : expected) r = std::rand();

        std::srand(7);
        std::vector<int> drawn;
        std::vector<std::int16_t> a, b;
        std::thread first([&] { a = Render(core, play, kLength); });
        std::thread second([&] { b = Render(core, play, kLength); });
        for (int i = 0; i < 1000; ++i) drawn.push_back(std::rand());
        first.join();
        second.join();
        EXPECT_EQ(a, alone);
        EXPECT_EQ(b, alone);
        EXPECT_EQ(drawn, expected);
    }
}

TEST(Opl, NukedIsTheDefaultAndUnknownCoreNamesAreRefused) {
    Machine m;
    EXPECT_EQ(m.opl()->core(), OplCore::Nuked);
    EXPECT_FALSE(m.opl()->setCore("dosbox"));
    EXPECT_EQ(m.opl()->core(), OplCore::Nuked);
    for (OplCore core : {OplCore::Woody, OplCore::Mame, OplCore::Nuked}) {
        EXPECT_TRUE(m.opl()->setCore(OplCoreName(core)));
        EXPECT_EQ(m.opl()->core(), core);
    }
}

TEST(Opl, CaptureKeepsEveryDataWriteWithItsTime) {
    Machine m;
    m.opl()->setCaptureEnabled(true);
    m.powerOn();
    m.advanceTo(1'000'000);
    Write(m, 0x20, 0x01);
    const Nanoseconds firstTime = m.now();
    m.out8(kOplAddressPort, 0xB0);  // an address alone is no write
    m.advanceTo(2'000'000);
    Write(m, 0xA0, 0x41);
    const auto writes = m.opl()->capturedWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].reg, 0x20);
    EXPECT_EQ(writes[0].value, 0x01);
    EXPECT_EQ(writes[0].time, firstTime);
    EXPECT_EQ(writes[1].reg, 0xA0);
    EXPECT_EQ(writes[1].value, 0x41);
    EXPECT_GE(writes[1].time, 2'000'000);
    EXPECT_EQ(m.opl()->registerValue(0xA0), 0x41);
}

TEST(Opl, CaptureIsOffUnlessEnabled) {
    Machine m;
    m.powerOn();
    Write(m, 0x20, 0x01);
    EXPECT_TRUE(m.opl()->capturedWrites().empty());
}

// The AdLib detection: timers reset, timer 1 started at FFh, 80 us later
// its flag and the IRQ bit are set.
TEST(Opl, StatusShowsTimer1Overflow) {
    Machine m;
    m.powerOn();
    Write(m, 0x04, 0x60);
    Write(m, 0x04, 0x80);
    EXPECT_EQ(m.in8(kOplAddressPort) & 0xE0, 0x00);
    Write(m, 0x02, 0xFF);
    Write(m, 0x04, 0x21);
    EXPECT_EQ(m.in8(kOplAddressPort) & 0xE0, 0x00) << "before 80 us";
    m.advanceTo(m.now() + 100'000);
    EXPECT_EQ(m.in8(kOplAddressPort) & 0xE0, 0xC0);
    Write(m, 0x04, 0x60);
    Write(m, 0x04, 0x80);
    EXPECT_EQ(m.in8(kOplAddressPort), 0x06);
}

TEST(Opl, MaskedTimerSetsNoFlag) {
    Machine m;
    m.powerOn();
    Write(m, 0x03, 0xFF);
    Write(m, 0x04, 0x22);  // timer 2 started, but masked
    m.advanceTo(m.now() + 1'000'000);
    EXPECT_EQ(m.in8(kOplAddressPort) & 0xE0, 0x00);
}

TEST(Opl, WithoutAnAdlibNothingAnswers) {
    MachineProfile profile = DefaultProfile();
    profile.hasAdlib = false;
    Machine m(profile);
    m.powerOn();
    EXPECT_EQ(m.opl(), nullptr);
    Write(m, 0x20, 0x01);
    EXPECT_EQ(m.in8(kOplAddressPort), 0xFF);
    EXPECT_EQ(m.ports().owner(kOplDataPort), nullptr);
}

}  // namespace
}  // namespace pc
