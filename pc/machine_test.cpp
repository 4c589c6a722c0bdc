#include "pc/machine.h"

#include <gtest/gtest.h>

#include "pc/pic.h"
#include "pc/pit.h"

namespace pc {
namespace {

struct Counter {
    int calls = 0;
    Nanoseconds lastTime = 0;
    bool flagInside = true;
};

TEST(Machine, TimerTicksAtTheBiosRateAndCountsInTheDataArea) {
    Machine m;
    m.powerOn();
    m.advanceTo(10 * kNanosecondsPerSecond);
    // 10 s x 1,193,182 / 65,536 = 182.07 ticks
    const std::uint32_t ticks = m.memory().bda32(bda::kTickCount);
    EXPECT_NEAR(static_cast<double>(ticks), 182.0, 1.0);
    EXPECT_EQ(m.pic().isr(), 0) << "INT 8 must send EOI";
}

TEST(Machine, TickCountRollsOverAtMidnight) {
    Machine m;
    m.powerOn();
    m.memory().setBda32(bda::kTickCount, 0x1800B0 - 1);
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
    const std::uint32_t tickCount = kBdaSegment * 16u + bda::kTickCount;
    auto read = [&m, tickCount] {
        m.cpu().cli();
        const std::uint32_t value = m.pollMemory32(tickCount);
        m.cpu().sti();
        return value;
    };
    std::uint32_t last = read();
    for (std::uint64_t tick = 1; tick <= 5; ++tick) {
        std::uint32_t now = read();
        while (now == last) now = read();
        EXPECT_EQ(now, last + 1);
        last = now;
        const Nanoseconds late = m.now() - Pit::periodTime(tick, 65536);
        EXPECT_GE(late, 0) << "tick " << tick;
        EXPECT_LT(late, 20'000) << "tick " << tick << ": a poll and the BIOS tick handler";
    }
}

TEST(Machine, BusyWaitCostsItsRoundsByProfile) {
    Machine m;
    m.powerOn();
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

TEST(Machine, PushSpTellsThe286FromOlderProcessors) {
    Machine at(*FindProfile("386dx40"));
    EXPECT_EQ(at.cpu().pushSpAndPop(), at.cpu().stackPointer());
    Machine xt(*FindProfile("8088"));
    EXPECT_NE(xt.cpu().pushSpAndPop(), xt.cpu().stackPointer());
}

}  // namespace
}  // namespace pc
