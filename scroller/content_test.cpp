/*
 * Pins down the 135-byte stored form of the engine configuration, first byte by byte for the
 * built-in values and then as a round trip through the decoder. The layout is 20 sequence bytes,
 * three effect bytes, sixteen five-byte slots from 23 and eight four-byte font entries from 103.
 */
#include "scroller/content.h"

#include <gtest/gtest.h>

namespace scroller {
namespace {

TEST(EngineConfig, BuiltinValuesAsStored) {
    const auto bytes = EncodeEngineConfig(BuiltinEngineConfig());
    ASSERT_EQ(bytes.size(), 135u);
    const std::array<std::uint8_t, 20> sequences{0x02, 0x04, 0x04, 0x07, 0x05, 0x00, 0x06, 0x04, 0x04, 0x02,
                                                 0x02, 0x03, 0x04, 0x03, 0x05, 0x10, 0x06, 0x0E, 0x04, 0x00};
    EXPECT_TRUE(std::equal(sequences.begin(), sequences.end(), bytes.begin()));
    EXPECT_EQ(bytes[20], 0);   // text exit effect: none
    EXPECT_EQ(bytes[21], 9);   // entry: fade in
    EXPECT_EQ(bytes[22], 10);  // exit: fade out while scrolling
    for (int slot = 0; slot < 16; ++slot) {
        const std::size_t at = 23 + 5 * slot;
        EXPECT_EQ(bytes[at], 0x15);
        EXPECT_EQ(bytes[at + 1], 0x15);
        EXPECT_EQ(bytes[at + 2], 0x15);
        EXPECT_EQ(bytes[at + 3], 2) << slot;
        EXPECT_EQ(bytes[at + 4], 0);
    }
    const std::array<std::uint8_t, 32> fonts{8,  0, 3, 0, 14, 0, 2, 0, 16, 0, 6, 0, 16, 0, 6, 0,
                                             16, 0, 6, 0, 16, 0, 6, 0, 16, 0, 6, 0, 16, 0, 6, 0};
    EXPECT_TRUE(std::equal(fonts.begin(), fonts.end(), bytes.begin() + 103));
}

// The changed fields sit away from the start of their tables, so a wrong stride shows. Slot 3
// begins at 23 + 3 x 5 and font 5 at 103 + 5 x 4; its 0x1234 is stored low byte first, as 0x34,
// 0x12.
TEST(EngineConfig, DecodeInvertsEncode) {
    EngineConfig c = BuiltinEngineConfig();
    c.cycleSlots[3] = CycleSlot{16, 31, 2, 0, 7};
    c.fontTable[5] = FontEntry{0x1234, 0};
    c.exitEffect = 4;
    const auto bytes = EncodeEngineConfig(c);
    EXPECT_EQ(bytes[23 + 15], 16);
    EXPECT_EQ(bytes[103 + 20], 0x34);
    EXPECT_EQ(bytes[103 + 21], 0x12);
    EXPECT_EQ(DecodeEngineConfig(bytes), c);
}

}  // namespace
}  // namespace scroller
