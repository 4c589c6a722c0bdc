/*
 * Checks CutIcon on a 3 by 2 picture, both for the pixels it copies and for the arguments it
 * refuses.
 */
#include "tools/icon/icon_tool.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace xp::icon {
namespace {

TEST(IconTool, CutsTheSquareAndEnlargesEachPixelToABlock) {
    png::IndexedImage picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels = {0, 1, 2, 2, 0, 1};
    picture.palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    // The square holds indices 1, 2 above 0, 1, so the result is red and blue blocks above black
    // and red ones.
    const auto rgb = CutIcon(picture, {1, 0, 2}, 2);
    ASSERT_EQ(rgb.size(), 4u * 4u * 3u);
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 4 + x) * 3;
        return png::Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    const png::Rgb red{255, 0, 0}, blue{0, 0, 255}, black{};
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(1, 1), red);
    EXPECT_EQ(at(2, 0), blue);
    EXPECT_EQ(at(3, 1), blue);
    EXPECT_EQ(at(0, 2), black);
    EXPECT_EQ(at(3, 3), red);

    // Columns 2 and 3 are asked for, but the last is 2.
    EXPECT_THROW(CutIcon(picture, {2, 0, 2}, 1), std::invalid_argument) << "past the right edge";
    EXPECT_THROW(CutIcon(picture, {0, 0, 1}, 0), std::invalid_argument);
}

}  // namespace
}  // namespace xp::icon
