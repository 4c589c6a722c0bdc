/*
 * Runs the virtual PC end to end and checks what a program or host would notice: clock ticks,
 * interrupt timing, port ownership, observers, and bus lines. A test builds its own machine,
 * powers it on where the devices matter, then moves virtual time with advanceTo, busyWait or polls
 * and reads the result from the BIOS data area, the PIC or a counter. Because time is virtual and
 * nothing runs in parallel, the results repeat exactly and tight limits in nanoseconds can be
 * used. One test drives a bare PortBus with small devices of its own.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "pc/mixer.h"
#include "pc/opl.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/sound_blaster.h"
#include "pc/vga.h"

namespace pc {
namespace {

// Handed to a handler as its untyped context pointer, so it has to stay alive while the machine
// may still run that handler.
struct Counter {
    int calls = 0;
    Nanoseconds lastTime = 0;
    // Starts true and is ANDed at each call, so one call with interrupts enabled leaves it false
    // for good. It would also stay true if the handler did not run, which is why the call count is
    // checked too.
    bool flagInside = true;
};

TEST(Machine, TimerTicksAtTheBiosRateAndCountsInTheDataArea) {
    Machine m;
    m.powerOn();
    m.advanceTo(10 * kNanosecondsPerSecond);
    // 10 s x 1,193,182 / 65,536 = 182.07 ticks
    const std::uint32_t ticks = m.memory().bda32(bda::kTickCount);
    EXPECT_NEAR(static_cast<double>(ticks), 182.0, 1.0);
    // An interrupt left in service would hold back further ticks of the same line.
    EXPECT_EQ(m.pic().isr(), 0) << "INT 8 must send EOI";
}

TEST(Machine, TickCountRollsOverAtMidnight) {
    Machine m;
    m.powerOn();
    // One tick short of a full day: 0x1800B0 is 1,573,040 ticks, so the next tick must wrap the
    // count to 0 and set the midnight flag.
    m.memory().setBda32(bda::kTickCount, 0x1800B0 - 1);
    // The extra nanosecond puts the target just past the first tick, with the second still a whole
    // period away.
    m.advanceTo(Pit::periodTime(1, 65536) + 1);
    EXPECT_EQ(m.memory().bda32(bda::kTickCount), 0u);
    EXPECT_EQ(m.memory().bda8(bda::kMidnightFlag), 1);
}

TEST(Machine, UserTickHandlerRunsWithInterruptsDisabled) {
    Machine m;
    m.powerOn();
    Counter c;
    const FarPtr handler = m.cpu().defineCode(
        [](Machine& machine, void* ctx) {
            auto& counter = *static_cast<Counter*>(ctx);
            ++counter.calls;
            counter.flagInside = counter.flagInside && !machine.cpu().interruptsEnabled();
        },
        &c);
    m.memory().setVector(0x1C, handler);
    m.advanceTo(kNanosecondsPerSecond);
    // 1,193,182 / 65,536 is about 18.2 ticks a second, so 18 whole ones fit.
    EXPECT_EQ(c.calls, 18);
    EXPECT_TRUE(c.flagInside);
}

TEST(Machine, InterruptHeldOffWhileFlagClearArrivesRightAfterSti) {
    Machine m;
    m.powerOn();
    Counter c;
    const FarPtr handler = m.cpu().defineCode(
        [](Machine& machine, void* ctx) {
            auto& counter = *static_cast<Counter*>(ctx);
            ++counter.calls;
            counter.lastTime = machine.now();
        },
        &c);
    m.memory().setVector(0x1C, handler);
    m.cpu().cli();
    m.advanceTo(Pit::periodTime(1, 65536) + 1'000'000);  // a tick is due in here
    EXPECT_EQ(c.calls, 0);
    const Nanoseconds stiAt = m.now();
    // No time is advanced between here and the check, so the tick held back must be delivered by
    // sti itself.
    m.cpu().sti();
    EXPECT_EQ(c.calls, 1);
    EXPECT_LT(c.lastTime - stiAt, 100'000);
}

// A loop that reads the tick count with interrupts disabled and waits for it
// to change: it sees each change right after its tick (a poll and the BIOS
// handler later), although polls were skipped while the count stood still.
TEST(Machine, TickCountPollWithInterruptsOffSeesEachTickAtOnce) {
    Machine m;
    m.powerOn();
    // Segment 0040h times 16 plus 6Ch gives linear address 0x46C.
    const std::uint32_t tickCount = kBdaSegment * 16u + bda::kTickCount;
    auto read = [&m, tickCount] {
        m.cpu().cli();
        const std::uint32_t value = m.pollMemory32(tickCount);
        // The waiting tick gets in here, after the value was read, so the change shows only in the
        // next poll.
        m.cpu().sti();
        return value;
    };
    std::uint32_t last = read();
    for (std::uint64_t tick = 1; tick <= 5; ++tick) {
        std::uint32_t now = read();
        while (now == last) now = read();
        EXPECT_EQ(now, last + 1);
        last = now;
        // The due time counts from clock zero, so this also relies on power-on taking no virtual
        // time.
        const Nanoseconds late = m.now() - Pit::periodTime(tick, 65536);
        EXPECT_GE(late, 0) << "tick " << tick;
        EXPECT_LT(late, 20'000) << "tick " << tick << ": a poll and the BIOS tick handler";
    }
}

TEST(Machine, BusyWaitCostsItsRoundsByProfile) {
    Machine m;
    m.powerOn();
    // With the flag clear no tick handler can add its own time, so the cost can be compared
    // exactly.
    m.cpu().cli();
    const Nanoseconds t0 = m.now();
    m.cpu().busyWait(61440);
    EXPECT_EQ(m.now() - t0, 61440 * m.profile().busyWaitRoundNs);
}

TEST(Machine, UnclaimedPortReadsFF) {
    Machine m;
    m.powerOn();
    EXPECT_EQ(m.in8(0x2F0), 0xFF);
}

TEST(Machine, APowerOnAgainOnlyResetsAndTheCardsStayOnTheirPortsAndInTheMix) {
    Machine m;
    m.powerOn();
    const std::size_t sources = m.mixer().sourceCount();
    EXPECT_EQ(sources, 3u) << "speaker, FM and voice";
    for (int again = 0; again < 4; ++again) m.powerOn();  // once threw "too many sources"
    EXPECT_EQ(m.mixer().sourceCount(), sources);
    // The cast gives the address of the PortDevice base, which in a class with several bases may
    // differ from the address of the object.
    EXPECT_EQ(m.ports().owner(0x388), static_cast<PortDevice*>(m.opl()));
    EXPECT_EQ(m.ports().owner(0x22C), static_cast<PortDevice*>(m.soundBlaster()));
    EXPECT_EQ(m.ports().owner(0x3DA), static_cast<PortDevice*>(&m.vga()));

    MachineProfile bare = DefaultProfile();
    bare.hasAdlib = bare.hasSoundBlaster = false;
    Machine without(bare);
    without.powerOn();
    EXPECT_EQ(without.opl(), nullptr) << "a card the machine has not is not built";
    EXPECT_EQ(without.soundBlaster(), nullptr);
    EXPECT_EQ(without.mixer().sourceCount(), 1u) << "the speaker alone";
    EXPECT_EQ(without.ports().owner(0x388), nullptr);
    EXPECT_EQ(without.in8(0x22E), 0xFF);
}

TEST(PortBus, AClaimIsAllOrNothingAndItsHandleReleasesThePorts) {
    struct Device final : PortDevice {
        std::uint8_t value;
        explicit Device(std::uint8_t v) : value(v) {}
        std::uint8_t readPort(std::uint16_t) override { return value; }
        void writePort(std::uint16_t, std::uint8_t) override {}
    } first(1), second(2);
    // Declared before the claims and so destroyed after them: a handle that goes out of scope
    // still finds its bus.
    PortBus bus;
    {
        const PortClaim claim = bus.claimRange(0x300, 0x303, first);
        // 0x303 answers, so the range includes its last port.
        EXPECT_EQ(bus.read(0x303), 1);
        // 0x2FF is free but 0x300 is taken, so the whole claim is refused.
        EXPECT_THROW((void)bus.claim({0x2FF, 0x300}, second), std::logic_error);
        EXPECT_EQ(bus.owner(0x2FF), nullptr) << "nothing of a refused claim is kept";
    }
    EXPECT_EQ(bus.read(0x300), 0xFF) << "released with its handle";
    PortClaim moved = bus.claim({0x300}, second);
    // The claim moves with the handle: the ports stay owned until target releases them.
    PortClaim target = std::move(moved);
    EXPECT_EQ(bus.read(0x300), 2);
    target.release();
    EXPECT_EQ(bus.owner(0x300), nullptr);
}

TEST(Machine, SeveralObserversWatchPortsAndVideoMemoryTogether) {
    struct Ports final : PortObserver {
        std::vector<std::uint16_t> seen;
        void onPortAccess(const PortAccess& a) override { seen.push_back(a.port); }
    };
    struct Video final : VideoObserver {
        std::vector<std::uint32_t> seen;
        void onVideoWrite(const VideoWrite& w) override {
            // Stores the end of the write, exclusive, so one number checks both address and
            // length: 10 bytes at 0xA0000 give 0xA000A.
            seen.push_back(w.linear + static_cast<std::uint32_t>(w.count));
        }
    };
    Machine m;
    m.powerOn();
    Ports capture, test;
    Video window, recorder;
    Attachment captureAttached = m.attachPortObserver(capture);
    const Attachment testAttached = m.attachPortObserver(test);
    Attachment windowAttached = m.attachVideoObserver(window);
    const Attachment recorderAttached = m.attachVideoObserver(recorder);
    m.out8(0x3C8, 0);
    m.write8(0xB8000, 'A');
    m.fill8(0xA0000, 7, 10);
    captureAttached.detach();
    // Assigning an empty handle detaches just as detach() does; from here on only test and
    // recorder are still watching.
    windowAttached = Attachment{};
    m.in8(0x3DA);
    m.write8(0x00500, 1);  // not video memory
    m.write8(0xA0001, 2);
    EXPECT_EQ(capture.seen, (std::vector<std::uint16_t>{0x3C8}));
    EXPECT_EQ(test.seen, (std::vector<std::uint16_t>{0x3C8, 0x3DA}));
    EXPECT_EQ(window.seen, (std::vector<std::uint32_t>{0xB8001, 0xA000A}));
    EXPECT_EQ(recorder.seen, (std::vector<std::uint32_t>{0xB8001, 0xA000A, 0xA0002}));
    EXPECT_EQ(m.read8(0xB8000), 'A') << "the VGA still decodes the window";

    // No fixed number: a dozen more watch alongside.
    std::array<Ports, 12> more;
    // Declared after the observers, so the handles detach before the observers they point to are
    // destroyed.
    std::vector<Attachment> moreAttached;
    for (Ports& p : more) moreAttached.push_back(m.attachPortObserver(p));
    m.out8(0x3C9, 0);
    for (const Ports& p : more) EXPECT_EQ(p.seen, (std::vector<std::uint16_t>{0x3C9}));
    EXPECT_EQ(test.seen.back(), 0x3C9);
}

// The bus's lines: an edge on IRQ n reaches the PIC's request bit n, a line
// not plugged into a bus reaches nothing; a DMA channel holds what the
// driver programmed until it programs another block.
TEST(Machine, TheIsaBusCarriesInterruptRequestsAndDmaBlocks) {
    Machine m;
    m.powerOn();
    // Keeps the requests pending in the PIC; a delivered one would no longer show in the request
    // register.
    m.cpu().cli();
    for (const int irq : {7, 5, 2}) {
        const std::uint8_t before = m.pic().irr();
        m.isa().irq(irq).raise();
        EXPECT_EQ(m.pic().irr(), before | (1u << irq)) << irq;
    }
    const std::uint8_t before = m.pic().irr();
    InterruptLine().raise();
    EXPECT_EQ(m.pic().irr(), before);

    const std::uint8_t block[3] = {1, 2, 3};
    m.isa().dma(1).program(block);
    // The same pointer comes back: the channel refers to the caller's bytes and does not copy
    // them, so the block must outlive its use.
    EXPECT_EQ(m.isa().dma(1).block().data(), block);
    EXPECT_EQ(m.isa().dma(1).block().size(), 3u);
    EXPECT_TRUE(m.isa().dma(0).block().empty());
    EXPECT_THROW(m.isa().dma(IsaBus::kDmaChannels), std::out_of_range);
}

// A 286 or later pushes SP as it was before the push, so the popped value equals it; an 8088
// pushes the value already lowered by 2. No power-on is needed, as only the processor is asked.
TEST(Machine, PushSpTellsThe286FromOlderProcessors) {
    Machine at(*FindProfile("386dx40"));
    EXPECT_EQ(at.cpu().pushSpAndPop(), at.cpu().stackPointer());
    Machine xt(*FindProfile("8088"));
    EXPECT_NE(xt.cpu().pushSpAndPop(), xt.cpu().stackPointer());
}

}  // namespace
}  // namespace pc
