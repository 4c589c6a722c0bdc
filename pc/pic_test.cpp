/*
 * Drives a Pic through a real PortBus: requests are raised directly, while masks, EOIs and
 * initialisation go through the ports, so the port claim is exercised too. Each test starts from a
 * fresh controller, whose vectors begin at 08h without any initialisation sequence.
 */
#include "pc/pic.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Pic, HigherPriorityFirstAndLowerWaitsWhileInService) {
    PortBus bus;
    Pic pic(bus);
    pic.raise(1);
    pic.raise(0);
    EXPECT_EQ(pic.acknowledge(), 0x08);
    EXPECT_EQ(pic.acknowledge(), std::nullopt) << "IRQ 1 must wait while IRQ 0 is in service";
    bus.write(0x20, 0x20);  // non-specific EOI
    EXPECT_EQ(pic.isr(), 0);
    EXPECT_EQ(pic.acknowledge(), 0x09);
}

TEST(Pic, IrqWaitsWhileItsOwnInServiceBitIsSet) {
    PortBus bus;
    Pic pic(bus);
    pic.raise(1);
    ASSERT_EQ(pic.acknowledge(), 0x09);
    pic.raise(1);
    EXPECT_EQ(pic.acknowledge(), std::nullopt);
    bus.write(0x20, 0x20);
    EXPECT_EQ(pic.acknowledge(), 0x09);
}

TEST(Pic, HigherPriorityInterruptsALowerOneInService) {
    PortBus bus;
    Pic pic(bus);
    pic.raise(7);
    ASSERT_EQ(pic.acknowledge(), 0x0F);
    pic.raise(0);
    EXPECT_EQ(pic.acknowledge(), 0x08);
    bus.write(0x20, 0x20);  // ends IRQ 0, the highest in service
    // ISR was 81h with both in service; the EOI clears bit 0 and leaves IRQ 7 to its own handler.
    EXPECT_EQ(pic.isr(), 0x80);
}

TEST(Pic, MaskAndRegisterReads) {
    PortBus bus;
    Pic pic(bus);
    bus.write(0x21, 0x02);
    pic.raise(1);
    EXPECT_EQ(pic.acknowledge(), std::nullopt);
    EXPECT_EQ(bus.read(0x21), 0x02);
    EXPECT_EQ(bus.read(0x20), 0x02) << "IRR by default";
    bus.write(0x21, 0x00);
    ASSERT_EQ(pic.acknowledge(), 0x09);
    bus.write(0x20, 0x0B);  // OCW3: read ISR
    EXPECT_EQ(bus.read(0x20), 0x02);
}

TEST(Pic, InitialisationSequenceSetsTheVectorBase) {
    PortBus bus;
    Pic pic(bus);
    bus.write(0x20, 0x13);  // ICW1: edge, single, ICW4 follows
    bus.write(0x21, 0x50);  // ICW2: vector base 50h
    bus.write(0x21, 0x01);  // ICW4: 8086 mode
    // ICW1 13h asked for no ICW3, so the third byte at 21h ended the sequence and this one is the
    // mask.
    bus.write(0x21, 0xFE);  // now OCW1: mask all but IRQ 0
    pic.raise(0);
    pic.raise(3);
    // The new base plus 0; IRQ 3 is pending too, but masked by FEh.
    EXPECT_EQ(pic.acknowledge(), 0x50);
    EXPECT_EQ(pic.imr(), 0xFE);
}

}  // namespace
}  // namespace pc
