/*
 * Runs the voice driver against an emulated machine and checks it by its status word, the
 * interrupt vector and mask, and the time output takes. A builder assembles block chains byte by
 * byte, malformed ones included, and a fixture powers on a machine and calls the driver through
 * its register interface, as a program would. Playback is followed by advancing the machine's
 * clock, not by waiting in real time, so the tests start output first and then step the clock to
 * the moment they check.
 */
#include "pc/voice_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/pic.h"
#include "pc/sound_blaster.h"

namespace pc {
namespace {

// Creative Voice File data blocks, built by the test.
class Blocks {
public:
    Blocks& sound(std::uint8_t timeConstant, std::size_t samples, std::uint8_t packing = 0) {
        header(1, samples + 2);
        bytes_.push_back(timeConstant);
        bytes_.push_back(packing);
        ramp(samples);
        return *this;
    }
    Blocks& continuation(std::size_t samples) {
        header(2, samples);
        ramp(samples);
        return *this;
    }
    Blocks& silence(std::uint16_t periods, std::uint8_t timeConstant) {
        header(3, 3);
        // The block stores one less than the count, so periods has to be at least 1; 0 would wrap
        // to 65,536 periods.
        word(static_cast<std::uint16_t>(periods - 1));
        bytes_.push_back(timeConstant);
        return *this;
    }
    Blocks& marker(std::uint16_t value) {
        header(4, 2);
        word(value);
        return *this;
    }
    Blocks& text() {
        header(5, 3);
        bytes_.insert(bytes_.end(), {'h', 'i', 0});
        return *this;
    }
    // The argument is the number of passes after the first; FFFFh repeats without end.
    Blocks& repeat(std::uint16_t countMinusOne) {
        header(6, 2);
        word(countMinusOne);
        return *this;
    }
    Blocks& repeatEnd() {
        header(7, 0);
        return *this;
    }
    Blocks& extended(std::uint16_t timeConstant, std::uint8_t packing, std::uint8_t mode) {
        header(8, 4);
        word(timeConstant);
        bytes_.push_back(packing);
        bytes_.push_back(mode);
        return *this;
    }
    Blocks& newSound(std::uint32_t rate, std::size_t samples) {
        header(9, samples + 12);
        word(static_cast<std::uint16_t>(rate));
        word(static_cast<std::uint16_t>(rate >> 16));
        // 8 bits, one channel, codec 0, then four bytes the driver does not read; with the rate
        // they fill the 12-byte header.
        bytes_.insert(bytes_.end(), {8, 1, 0, 0, 0, 0, 0, 0});
        ramp(samples);
        return *this;
    }
    Blocks& end() {
        bytes_.push_back(0);
        return *this;
    }
    // Appends bytes without a header, for blocks whose length or header is deliberately wrong.
    Blocks& raw(std::initializer_list<std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes);
        return *this;
    }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    void header(std::uint8_t type, std::size_t length) {
        bytes_.push_back(type);
        bytes_.push_back(static_cast<std::uint8_t>(length));
        bytes_.push_back(static_cast<std::uint8_t>(length >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(length >> 16));
    }
    void word(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void ramp(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(128 + (i % 64)));
    }
    std::vector<std::uint8_t> bytes_;
};

struct DriverFixture {
    explicit DriverFixture(const MachineProfile& profile = DefaultProfile()) : machine(profile) { machine.powerOn(); }

    std::uint16_t call(std::uint16_t function, std::uint16_t ax = 0) {
        VoiceDriverRegisters r;
        r.bx = function;
        r.ax = ax;
        r.statusWord = &status;
        driver.call(machine, r);
        return r.ax;
    }
    std::uint16_t output(std::span<const std::uint8_t> blocks) {
        VoiceDriverRegisters r;
        r.bx = VoiceDriver::kOutput;
        r.block = blocks;
        driver.call(machine, r);
        return r.ax;
    }
    void start() {
        EXPECT_EQ(call(VoiceDriver::kInitialise), 0);
        call(VoiceDriver::kStatusWord);
        call(VoiceDriver::kSpeaker, 1);
    }
    // How long the status word stays nonzero after output starts, to 10 us.
    Nanoseconds playTime(std::span<const std::uint8_t> blocks, Nanoseconds limit = 5 * kNanosecondsPerSecond) {
        // A chain with nothing to play has cleared the status before output returns, so the loop
        // is skipped and the result is close to 0. The limit ends the wait if the status stays
        // nonzero.
        const Nanoseconds begin = machine.now();
        output(blocks);
        while (status != 0 && machine.now() - begin < limit) machine.advanceTo(machine.now() + 10'000);
        return machine.now() - begin;
    }

    Machine machine;
    VoiceDriver driver;
    // Neither 0 nor FFFFh, so a write by the driver shows.
    volatile std::uint16_t status = 0x1234;
};

TEST(VoiceDriver, InitialiseTakesIrq7AndTerminateGivesItBack) {
    DriverFixture f;
    const FarPtr before = f.machine.memory().vector(kSoundBlasterVector);
    f.machine.out8(0x21, 0x80);  // IRQ 7 masked, as a BIOS leaves it
    EXPECT_EQ(f.call(VoiceDriver::kInitialise), 0);
    EXPECT_NE(f.machine.memory().vector(kSoundBlasterVector), before);
    EXPECT_TRUE(f.machine.cpu().isCode(f.machine.memory().vector(kSoundBlasterVector)));
    EXPECT_EQ(f.machine.pic().imr() & 0x80, 0);
    f.call(VoiceDriver::kTerminate);
    EXPECT_EQ(f.machine.memory().vector(kSoundBlasterVector), before);
    EXPECT_EQ(f.machine.pic().imr() & 0x80, 0x80);
    EXPECT_FALSE(f.driver.initialised());
}

TEST(VoiceDriver, StatusWordIsClearedWhenRegistered) {
    DriverFixture f;
    f.call(VoiceDriver::kInitialise);
    f.call(VoiceDriver::kStatusWord);
    EXPECT_EQ(f.status, 0);
}

TEST(VoiceDriver, StatusIsNonzeroWhilePlayingAndZeroFromTheInterruptAtTheEnd) {
    DriverFixture f;
    f.start();
    // Time constant 156: 100 us a sample; 1,000 samples last 100 ms.
    Blocks b;
    b.sound(156, 1000).end();
    f.output(b.bytes());
    EXPECT_EQ(f.status, 0xFFFF);
    // The two checks fall 1 ms before and 1 ms after the 100 ms end.
    f.machine.advanceTo(f.machine.now() + 99'000'000);
    EXPECT_EQ(f.status, 0xFFFF);
    f.machine.advanceTo(f.machine.now() + 2'000'000);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.machine.pic().isr(), 0) << "the driver's handler sends the EOI";
}

TEST(VoiceDriver, StopClearsTheStatusAtOnceAndNothingFollows) {
    DriverFixture f;
    f.start();
    Blocks b;
    b.sound(156, 1000).end();
    f.output(b.bytes());
    f.machine.advanceTo(f.machine.now() + 10'000'000);
    f.call(VoiceDriver::kStop);
    EXPECT_EQ(f.status, 0);
    EXPECT_FALSE(f.machine.soundBlaster()->outputActive());
    // Well past the 100 ms the block would have lasted, so a late interrupt that set the status
    // again would show.
    f.machine.advanceTo(f.machine.now() + 200'000'000);
    EXPECT_EQ(f.status, 0);
}

TEST(VoiceDriver, OutputAgainStartsFromTheBeginning) {
    DriverFixture f;
    f.start();
    Blocks b;
    b.sound(156, 1000).end();
    f.output(b.bytes());
    f.machine.advanceTo(f.machine.now() + 60'000'000);
    f.call(VoiceDriver::kStop);
    const Nanoseconds t = f.playTime(b.bytes());
    // 60 ms had already played; a resumed block would take about 40 ms, a restarted one takes 100.
    EXPECT_NEAR(static_cast<double>(t), 100e6, 0.2e6);
}

struct BlockCase {
    const char* name;
    std::vector<std::uint8_t> blocks;
    double expectedMs;
};

std::vector<BlockCase> BlockCases() {
    std::vector<BlockCase> cases;
    // The bytes are copied, so a case outlives the builder it came from.
    auto add = [&](const char* name, Blocks& b, double ms) { cases.push_back({name, b.bytes(), ms}); };
    Blocks a;
    add("terminator only", a.end(), 0.0);
    Blocks b;
    add("sound data at 100 us", b.sound(156, 500).end(), 50.0);
    Blocks c;
    // 256 - 56 gives 200 us a sample, times 500.
    add("sound data at 200 us", c.sound(56, 500).end(), 100.0);
    Blocks d;
    add("continuation keeps the rate", d.sound(156, 500).continuation(300).end(), 80.0);
    Blocks e;
    add("silence", e.silence(400, 156).end(), 40.0);
    Blocks g;
    // 10 ms, then 100 periods of 200 us, then 10 ms.
    add("sound, silence, sound", g.sound(156, 100).silence(100, 56).sound(156, 100).end(), 40.0);
    Blocks h;
    add("marker and text pass", h.marker(5).text().sound(156, 200).end(), 20.0);
    Blocks i;
    // One pass and two repeats of 10 ms.
    add("repeat twice more", i.repeat(2).sound(156, 100).repeatEnd().end(), 30.0);
    Blocks j;
    // 65536 - 256,000,000 / 5,000 = 14336 (38h high byte): 200 us a sample.
    add("extended replaces the time constant", j.extended(0x3800, 0, 0).sound(156, 100).end(), 20.0);
    Blocks k;
    add("new-format sound data", k.newSound(5000, 250).end(), 50.0);
    Blocks l;
    // Packing 1 is skipped with its 300 samples, leaving 100 of 100 us.
    add("packed data is passed over", l.sound(156, 300, 1).sound(156, 100).end(), 10.0);
    Blocks m;
    add("no terminator: the span ends it", m.sound(156, 100), 10.0);
    Blocks n;
    // The length says 65,535, but 52 bytes follow: two parameters and 50 samples, so 150 samples
    // play in all.
    n.sound(156, 100).raw({1, 0xFF, 0xFF, 0x00, 156, 0});
    for (int s = 0; s < 50; ++s) n.raw({128});
    add("a block longer than the span plays what there is", n, 15.0);
    Blocks o;
    add("a block cut in its header ends the output", o.sound(156, 100).raw({1, 0x10}), 10.0);
    Blocks p;
    // 50 us a sample; the DSP's limit splits the block into 65,536 and 4,464 samples, and the
    // interrupt between them must carry on the same block.
    add("a long block in several transfers", p.sound(206, 70000).end(), 3500.0);
    Blocks q;
    // Text makes no sound, so the end block does not jump back.
    add("an endless repeat of nothing ends", q.repeat(0xFFFF).text().repeatEnd().end(), 0.0);
    return cases;
}

TEST(VoiceDriver, BlockTypesPlayForTheirTime) {
    for (BlockCase& c : BlockCases()) {
        SCOPED_TRACE(c.name);
        DriverFixture f;
        f.start();
        const double ms = static_cast<double>(f.playTime(c.blocks)) / 1e6;
        // The allowance is 0.1 ms plus 0.2 percent: 0.12 ms for a 10 ms case, 7.1 ms for the 3500
        // ms one.
        EXPECT_NEAR(ms, c.expectedMs, 0.1 + c.expectedMs * 0.002);
        EXPECT_EQ(f.status, 0);
    }
}

TEST(VoiceDriver, MarkerValueGoesToTheStatusWord) {
    DriverFixture f;
    f.start();
    Blocks b;
    b.sound(156, 100).marker(7).sound(156, 100).end();
    f.output(b.bytes());
    f.machine.advanceTo(f.machine.now() + 15'000'000);
    // The marker is read when the first sound ends at 10 ms; the second starts without setting
    // FFFFh again, so 7 stays until the end at 20 ms.
    EXPECT_EQ(f.status, 7);
    f.machine.advanceTo(f.machine.now() + 15'000'000);
    EXPECT_EQ(f.status, 0);
}

TEST(VoiceDriver, WithoutACardInitialiseFailsAndNothingPlays) {
    MachineProfile profile = DefaultProfile();
    profile.hasSoundBlaster = false;
    DriverFixture f(profile);
    const FarPtr before = f.machine.memory().vector(kSoundBlasterVector);
    EXPECT_NE(f.call(VoiceDriver::kInitialise), 0);
    f.call(VoiceDriver::kStatusWord);
    f.call(VoiceDriver::kSpeaker, 1);
    Blocks b;
    b.sound(156, 1000).end();
    EXPECT_NE(f.output(b.bytes()), 0);
    // Function 5 cleared the word even without a card; the refused output must leave it at 0.
    EXPECT_EQ(f.status, 0);
    f.machine.advanceTo(f.machine.now() + 200'000'000);
    EXPECT_EQ(f.status, 0);
    // With no card these must return at once: a DSP write would wait on a port that reads FFh.
    f.call(VoiceDriver::kStop);
    f.call(VoiceDriver::kTerminate);
    EXPECT_EQ(f.machine.memory().vector(kSoundBlasterVector), before);
}

}  // namespace
}  // namespace pc
