/*
 * Checks the embedded palette, sprite blocks and scroll text for the sizes and pixel properties
 * that the drawing relies on. The blocks are walked raw with IndexSpriteBlock to prove that their
 * sprites fill them exactly. After that, sprites taken from BuiltInSprites go through CountRuns,
 * which sums up their runs by kind for the tests of glyphs, title and frame. The tests read
 * constant data only, so they need no machine and no order.
 */
#include "intro/data/visual_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "intro/graphics/sprite_table.h"

namespace intro {
namespace {

struct SpriteShape {
    int width;
    int height;
};

struct RunKinds {
    int skip = 0, literal = 0, repeat = 0;
    bool topTwoRowsClear = true;
    bool onlyColourZero = true;  // every drawn pixel is colour 0
};

// A row has no end marker: it ends once the counts of its runs add up to the width. The height
// byte alone says how many rows follow.
RunKinds CountRuns(SpritePointer sprite) {
    RunKinds kinds;
    const int width = sprite[0], height = sprite[1];
    const std::uint8_t* run = sprite + 2;
    for (int row = 0; row < height; ++row) {
        // The column must advance before the pointer moves, since both steps read the header of
        // the run just handled. A literal of 17 takes 2 + 17 = 19 bytes, a repeat 3 and a skip 2.
        for (int column = 0; column < width; column += run[1],
                 run += 2 +
                                                 (run[0] == 1       ? run[1]
                                                      : run[0] == 2 ? 1
                                                                    : 0)) {
            if (run[0] == 0) ++kinds.skip;
            if (run[0] == 1) ++kinds.literal;
            if (run[0] == 2) ++kinds.repeat;
            // Any drawn run in rows 0 and 1 counts, even one in colour 0; only skips leave these
            // rows clear.
            if (row < 2 && run[0] != 0) kinds.topTwoRowsClear = false;
            const int drawn = run[0] == 1 ? run[1] : run[0] == 2 ? 1 : 0;
            // A repeat stores its colour once, so one byte stands for the whole run. For a skip
            // the range is empty and the flag stays as it was.
            if (std::any_of(run + 2, run + 2 + drawn, [](std::uint8_t pixel) { return pixel != 0; })) {
                kinds.onlyColourZero = false;
            }
        }
    }
    return kinds;
}

TEST(VisualData, PaletteIsBlackAtZeroAndWhiteAt255) {
    // 256 entries of three bytes. A wrong size stops the test here, before the iterator arithmetic
    // below depends on it.
    ASSERT_EQ(data::IntroPaletteBytes.size(), 768u);
    EXPECT_EQ(std::vector<std::uint8_t>(data::IntroPaletteBytes.begin(), data::IntroPaletteBytes.begin() + 3),
              (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(data::IntroPaletteBytes.end() - 3, data::IntroPaletteBytes.end()),
              (std::vector<std::uint8_t>{63, 63, 63}));
    for (const std::uint8_t component : data::IntroPaletteBytes) ASSERT_LE(component, 63);
}

// Walking each block sprite after sprite ends exactly at the block's end,
// and every sprite has the size the scenes and the scroll line draw it at.
TEST(VisualData, BlocksHoldTheirSpritesAndEndAfterTheLast) {
    // Widths in glyph order: entry 0 belongs to glyph 1, and the last entry, 46, to the space.
    constexpr std::array<int, 28> kGlyphWidths = {46, 35, 47, 40, 44, 39, 52, 42, 25, 43, 41, 49, 49, 47,
                                                  30, 40, 42, 39, 38, 46, 37, 38, 57, 55, 35, 48, 47, 46};
    std::vector<SpriteShape> glyphs;
    for (const int width : kGlyphWidths) glyphs.push_back({width, 50});
    struct Block {
        const char* name;
        std::span<const std::uint8_t> bytes;
        std::vector<SpriteShape> shapes;
    } blocks[] = {
        {"block 1", data::SpriteBlock1Bytes, {{90, 49}, {160, 200}, {160, 200}}},
        {"block 2", data::SpriteBlock2Bytes, {{158, 151}, {162, 151}, {158, 49}, {162, 49}}},
        {"block 3 (font)", data::FontBlockBytes, glyphs},
    };
    for (const Block& block : blocks) {
        std::vector<SpritePointer> sprites(block.shapes.size());
        // Equality catches both a block that ends too soon and bytes left over after its last
        // sprite.
        EXPECT_EQ(IndexSpriteBlock(block.bytes, sprites), block.bytes.size()) << block.name;
        for (std::size_t n = 0; n < sprites.size(); ++n) {
            // The pointers start out null and stay so for sprites that an early stop did not
            // reach, so this guards the two reads below.
            ASSERT_NE(sprites[n], nullptr) << block.name << " sprite " << n + 1;
            EXPECT_EQ(sprites[n][0], block.shapes[n].width) << block.name << " sprite " << n + 1;
            EXPECT_EQ(sprites[n][1], block.shapes[n].height) << block.name << " sprite " << n + 1;
        }
    }
}

TEST(VisualData, GlyphsHaveNoRepeatsAndClearTopRowsAndTitleHasNoSkips) {
    const SpriteTable sprites = BuiltInSprites();
    for (std::size_t n = 0; n < sprites.font.size(); ++n) {
        const RunKinds kinds = CountRuns(sprites.font[n]);
        EXPECT_EQ(kinds.repeat, 0) << "glyph " << n + 1;
        EXPECT_TRUE(kinds.topTwoRowsClear) << "glyph " << n + 1;
        EXPECT_GT(kinds.literal, 0) << "glyph " << n + 1;  // the space too is a shape, in colour 0
        // Only the space vanishes on the black strip.
        EXPECT_EQ(kinds.onlyColourZero, n == kGlyphCount - 1) << "glyph " << n + 1;
    }
    // Without skips the two title parts overwrite every pixel of their rectangles, and nothing
    // drawn there earlier shows through.
    EXPECT_EQ(CountRuns(sprites.block2[0]).skip, 0);
    EXPECT_EQ(CountRuns(sprites.block2[1]).skip, 0);
    EXPECT_GT(CountRuns(sprites.block2[2]).skip, 0);  // the frame's inner area shows the glyphs
    EXPECT_GT(CountRuns(sprites.block1[0]).skip, 0);  // the figures' surroundings show the strip
}

TEST(VisualData, ScrollTextHasTwoSectionsOfTheFontsCharacters) {
    const auto& text = data::ScrollTextBytes;
    ASSERT_EQ(text.size(), 798u);
    EXPECT_EQ(text[797], 0);
    // 307 + 490 = 797 characters, which leaves index 797 for the zero byte.
    const std::string section1(text.begin(), text.begin() + 307), section2(text.begin() + 307, text.begin() + 797);
    // Section 1 has 8 leading and 7 trailing spaces, section 2 has 7 and 1.
    EXPECT_EQ(section1.find_first_not_of(' '), 8u);
    EXPECT_EQ(section1.find_last_not_of(' '), 306u - 7u);
    EXPECT_EQ(section2.find_first_not_of(' '), 7u);
    EXPECT_EQ(section2.find_last_not_of(' '), 489u - 1u);
    EXPECT_EQ((section1 + section2).find_first_not_of("abcdefghijklmnopqrstuvwxyz- "), std::string::npos);
}

}  // namespace
}  // namespace intro
