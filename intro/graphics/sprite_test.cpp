/*
 * Draws small hand-encoded sprites onto a page filled with one marker colour and compares the
 * result with pixels worked out separately. DrawSprite is held to drawing a sprite whole or not at
 * all, DrawSpriteClipped to showing exactly the part on screen. The marker reveals which pixels
 * were skipped, clipped or wrongly written. SpriteLength is checked on the same sprites, since it
 * must walk the runs just as the blits do.
 */
#include "intro/graphics/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pc/machine.h"

namespace intro {
namespace {

// No sprite here contains this value, so a pixel that holds it was not drawn.
constexpr std::uint8_t kUntouched = 0xEE;

class SpriteTest : public ::testing::Test {
protected:
    SpriteTest() { page->fill(kUntouched); }

    std::uint8_t at(int x, int y) const { return (*page)[PageOffset(x, y)]; }
    // Takes `count` pixels from column `from`; from + count may reach 320 but not pass it, or the
    // result would run into the next row.
    std::vector<std::uint8_t> row(int y, int from, int count) const {
        return {page->begin() + PageOffset(from, y), page->begin() + PageOffset(from + count, y)};
    }

    pc::Machine machine;
    std::unique_ptr<OffscreenPage> page = std::make_unique<OffscreenPage>();
};

// The top row of the 90 x 49 foreground picture: skip 2, literal 17, skip 2,
// literal 7, repeat 5 of 49h; here followed by one skip to 90.
TEST_F(SpriteTest, DrawSpriteDecodesTheForegroundPicturesTopRow) {
    const std::vector<std::uint8_t> literal17 = {0x4B, 0x7C, 0x7A, 0x64, 0x62, 0x61, 0x61, 0x61, 0x62,
                                                 0x62, 0x62, 0x61, 0x61, 0x60, 0x7A, 0x4C, 0x4B};
    const std::vector<std::uint8_t> literal7 = {0x4E, 0x57, 0x48, 0x46, 0x47, 0x47, 0x48};
    // Width 5Ah = 90 and height 1, then the headers of skip 2 and literal 11h = 17.
    std::vector<std::uint8_t> sprite = {0x5A, 0x01, 0x00, 0x02, 0x01, 0x11};
    sprite.insert(sprite.end(), literal17.begin(), literal17.end());
    sprite.insert(sprite.end(), {0x00, 0x02, 0x01, 0x07});
    sprite.insert(sprite.end(), literal7.begin(), literal7.end());
    // The runs so far cover 2 + 17 + 2 + 7 + 5 = 33 columns, so a skip of 57 completes the row.
    sprite.insert(sprite.end(), {0x02, 0x05, 0x49, 0x00, 57});

    DrawSprite(machine, *page, sprite.data(), 230, 150);
    std::vector<std::uint8_t> want(2, kUntouched);
    want.insert(want.end(), literal17.begin(), literal17.end());
    want.insert(want.end(), 2, kUntouched);
    want.insert(want.end(), literal7.begin(), literal7.end());
    want.insert(want.end(), 5, 0x49);
    want.resize(90, kUntouched);
    EXPECT_EQ(row(150, 230, 90), want);
    // The pixel to the left and the row below show that nothing spills out of the sprite's
    // rectangle.
    EXPECT_EQ(at(229, 150), kUntouched);
    EXPECT_EQ(row(151, 230, 90), std::vector<std::uint8_t>(90, kUntouched));
    EXPECT_EQ(SpriteLength(sprite.data()), sprite.size());
}

TEST_F(SpriteTest, ColourZeroIsDrawnAndSkipsLeaveThePageAsItWas) {
    // Two rows of 6: skip 2, literal 0 0, skip 2 / repeat 6 of colour 0.
    const std::uint8_t sprite[] = {6, 2, 0, 2, 1, 2, 0, 0, 0, 2, 2, 6, 0};
    DrawSprite(machine, *page, sprite, 10, 20);
    EXPECT_EQ(row(20, 10, 6), (std::vector<std::uint8_t>{kUntouched, kUntouched, 0, 0, kUntouched, kUntouched}));
    EXPECT_EQ(row(21, 10, 6), std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(SpriteLength(sprite), sizeof sprite);
    // Clipped blit, same rule for literal runs.
    DrawSpriteClipped(machine, *page, sprite, 100, 30);
    // The sprite lies wholly on screen at (100, 30), so DrawSpriteClipped takes its unclipped row
    // loop here.
    EXPECT_EQ(row(30, 100, 6), (std::vector<std::uint8_t>{kUntouched, kUntouched, 0, 0, kUntouched, kUntouched}));
}

// One column or row too many is enough to refuse the sprite: 317 + 4 = 321 exceeds 320, and 200 +
// 1 exceeds 200. At (316, 199) the sums are exactly 320 and 200, and it is drawn in the corner.
TEST_F(SpriteTest, DrawSpriteLeavesThePageAloneForASpriteOffIt) {
    const std::uint8_t sprite[] = {4, 1, 2, 4, 9};
    DrawSprite(machine, *page, sprite, 317, 0);
    DrawSprite(machine, *page, sprite, 0, 200);
    DrawSprite(machine, *page, sprite, -1, 0);
    for (const std::uint8_t pixel : *page) ASSERT_EQ(pixel, kUntouched);
    DrawSprite(machine, *page, sprite, 316, 199);
    EXPECT_EQ(row(199, 316, 4), std::vector<std::uint8_t>(4, 9));
}

// A glyph-like sprite, 46 wide: each row literal 10, skip 6, literal 30, a
// distinct colour per pixel; the expected page comes from placing its pixels one by one.
class ClippedSpriteTest : public SpriteTest {
protected:
    static constexpr int kWidth = 46;
    static constexpr int kHeight = 12;
    // Neighbours differ by 1 along a row and by 7 down a column, so a slip in either direction
    // shows. The values lie in 1-200 and thus meet neither colour 0 nor the marker.
    static std::uint8_t Colour(int column, int row) { return static_cast<std::uint8_t>(1 + (column + 7 * row) % 200); }
    // Must agree with the runs built in the constructor: columns 10-15 are the skip of 6.
    static bool Drawn(int column) { return column < 10 || column >= 16; }

    ClippedSpriteTest() {
        sprite_ = {kWidth, kHeight};
        for (int r = 0; r < kHeight; ++r) {
            sprite_.insert(sprite_.end(), {1, 10});
            for (int c = 0; c < 10; ++c) sprite_.push_back(Colour(c, r));
            sprite_.insert(sprite_.end(), {0, 6, 1, 30});
            for (int c = 16; c < kWidth; ++c) sprite_.push_back(Colour(c, r));
        }
    }

    std::vector<std::uint8_t> sprite_;
};

TEST_F(ClippedSpriteTest, ShowsExactlyThePixelsOnScreen) {
    struct Case {
        int x, y;
        // Counted by hand, less the skipped columns. At x 300 columns 0-19 are visible, 20 - 6 =
        // 14 per row; at x -5 columns 5-45, 41 - 6 = 35. At x -46 the sum x + width is 0, not
        // negative, so the blit walks all runs and finds none visible.
        int pixelsShown;
    } cases[] = {
        {300, 149, 14 * kHeight},  // columns 0-19 at 300-319
        {319, 149, 1 * kHeight},   // column 0 at 319
        {-10, 149, 30 * kHeight},  // columns 10-45 at 0-35
        {-46, 149, 0},             // x + W = 0
        {-60, 149, 0},
        {320, 149, 0},
        {100, -5, 40 * (kHeight - 5)},  // rows 5-11 at 0-6
        {100, -12, 0},
        {100, 196, 40 * 4},  // rows from 200 on are not drawn
        {100, 200, 0},
        {-5, -3, 35 * (kHeight - 3)},
    };
    for (const Case& c : cases) {
        page->fill(kUntouched);
        DrawSpriteClipped(machine, *page, sprite_.data(), static_cast<std::int16_t>(c.x),
                          static_cast<std::int16_t>(c.y));
        // The expected page is built pixel by pixel without runs, so it shares no clipping
        // arithmetic with the blit.
        OffscreenPage want;
        want.fill(kUntouched);
        int shown = 0;
        for (int r = 0; r < kHeight; ++r) {
            for (int col = 0; col < kWidth; ++col) {
                const int sx = c.x + col, sy = c.y + r;
                if (!Drawn(col) || sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) continue;
                want[PageOffset(sx, sy)] = Colour(col, r);
                ++shown;
            }
        }
        // Checks the expected page itself against the hand count, so a mistake in the reference
        // cannot pass unnoticed.
        EXPECT_EQ(shown, c.pixelsShown) << "x " << c.x << " y " << c.y;
        // Comparing whole pages also catches pixels that wrap round to another row.
        EXPECT_TRUE(*page == want) << "x " << c.x << " y " << c.y;
    }
}

}  // namespace
}  // namespace intro
