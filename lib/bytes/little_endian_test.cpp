/*
 * Checks the appended bytes against literals, then uses them as the expected result for the stored
 * ones, so both families of functions must agree on the byte order.
 */
#include "lib/bytes/little_endian.h"

#include <gtest/gtest.h>

namespace xp {
namespace {

TEST(LittleEndian, StoredAndAppendedLowByteFirst) {
    std::vector<std::uint8_t> appended;
    AppendLe16(appended, 0x12345678u);  // the low 16 bits only
    AppendLe32(appended, 0xA1B2C3D4u);
    EXPECT_EQ(appended, (std::vector<std::uint8_t>{0x78, 0x56, 0xD4, 0xC3, 0xB2, 0xA1}));
    std::uint8_t stored[6] = {};
    StoreLe16(stored, 0x12345678u);
    StoreLe32(stored + 2, 0xA1B2C3D4u);
    EXPECT_EQ(std::vector<std::uint8_t>(stored, stored + 6), appended);
}

}  // namespace
}  // namespace xp
