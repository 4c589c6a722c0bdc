/*
 * Feeds small hand-made images to the font sheet packer and the picture converter, without any PNG
 * file. Blank and Set build an image pixel by pixel and Sheet draws two known glyphs on one. The
 * tests then compare the packed bytes and 6-bit palette values with figures worked out by hand,
 * and the error texts word for word.
 */
#include <gtest/gtest.h>

#include <functional>

#include "scroller/source/font_sheet.h"
#include "scroller/source/picture_source.h"
#include "scroller/source/source_error.h"

namespace scroller::source {
namespace {

xp::png::IndexedImage Blank(int width, int height) {
    xp::png::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // Black and white are both 6-bit values in 8-bit form (0 and 63), so a blank image converts
    // without palette faults.
    image.palette = {{0, 0, 0}, {255, 255, 255}};
    return image;
}

// Pixels are stored row by row from the top. The coordinates are not checked, so they must lie
// inside the image.
void Set(xp::png::IndexedImage& image, int x, int y, std::uint8_t index) {
    image.pixels[static_cast<std::size_t>(y) * image.width + x] = index;
}

// Glyph 'A' (cell row 4, column 1): its left column on every row of the
// cell, the rightmost pixel on row 0; glyph 255 one pixel in its top row.
xp::png::IndexedImage Sheet(int rows) {
    xp::png::IndexedImage sheet = Blank(kSheetWidth, kSheetHeight);
    const int left = 1 * 8, top = 4 * 16;
    // With rows equal to the font's height nothing lies below it; with more rows the sheet has to
    // be refused.
    for (int row = 0; row < rows; ++row) Set(sheet, left, top + row, 1);
    Set(sheet, left + 7, top, 7);  // any index but 0 is a set pixel
    Set(sheet, 15 * 8 + 3, 15 * 16, 1);
    return sheet;
}

TEST(FontSheet, GlyphsArePackedAtTheFontTablesHeight) {
    for (const int height : {16, 14, 8}) {
        const auto font = PackFontSheet(Sheet(height), height, "font3.png");
        // Glyph offsets scale with the height: 'A' starts at 65 * 16 = 1040, 65 * 14 = 910 or 65 *
        // 8 = 520.
        const std::size_t a = std::size_t{'A'} * height;
        // The left column gives 80h and the rightmost pixel 01h; the rows after this one have the
        // left column alone.
        EXPECT_EQ(font[a], 0x81) << height;
        for (int row = 1; row < height; ++row) EXPECT_EQ(font[a + row], 0x80) << height << " row " << row;
        EXPECT_EQ(font[a + height], 0) << "glyph B starts right after A's last row, height " << height;
        EXPECT_EQ(font[a - 1], 0) << height;
        // The pixel at x = 3 of the cell is 80h >> 3 = 10h.
        EXPECT_EQ(font[std::size_t{255} * height], 0x10) << height;
        std::size_t set = 0;
        for (std::uint8_t b : font) set += b != 0;
        // One byte for each row of 'A' and one for glyph 255; a higher count would mean stray bits
        // elsewhere in the block.
        EXPECT_EQ(set, static_cast<std::size_t>(height) + 1) << height;
    }
}

TEST(FontSheet, FaultsNameTheFile) {
    // The calls are wrapped in functions so that they throw inside the try block below, not while
    // the table is built. The first sheet has 'A' drawn on all 16 rows, and row 14 is the first
    // one below a height of 14.
    const std::pair<std::function<std::array<std::uint8_t, 4096>()>, const char*> cases[] = {
        {[] { return PackFontSheet(Sheet(16), 14, "fonts/font4.png"); },
         "fonts/font4.png: glyph 65 (cell row 4, column 1) has pixels in its row 14, below the font's height 14 "
         "in the font table"},
        {[] { return PackFontSheet(Sheet(8), 17, "fonts/font4.png"); },
         "fonts/font4.png: the font table gives this font height 17, above 16"},
        {[] { return PackFontSheet(Blank(128, 128), 16, "fonts/font4.png"); },
         "fonts/font4.png: is 128 x 128, a font sheet is 128 x 256"},
    };
    for (const auto& [pack, message] : cases) {
        try {
            pack();
            ADD_FAILURE() << "accepted: " << message;
        } catch (const SourceError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(Picture, PixelsAndTheSixBitPalette) {
    xp::png::IndexedImage image = Blank(320, 200);
    image.palette = {{0, 0, 0}, {255, 130, 4}, {0x0C, 0x41, 0xFB}};
    Set(image, 0, 0, 1);
    Set(image, 319, 199, 2);
    // Pixel indices are copied without comparing them to the palette's size, so 200 is kept
    // although the palette has three entries.
    Set(image, 5, 100, 200);  // beyond the PNG palette: its entry is black
    const PictureBlocks blocks = ConvertPicture(image, "picture.png");
    EXPECT_EQ(blocks.picture[0], 1);
    // The last pixel: 199 * 320 + 319 = 63999.
    EXPECT_EQ(blocks.picture[63999], 2);
    EXPECT_EQ(blocks.picture[320 * 100 + 5], 200);
    // Each component is the 8-bit value shifted right by two: 255 gives 63, 130 gives 32, 4 gives
    // 1, and 0Ch, 41h, FBh give 3, 16, 62.
    const std::uint8_t firstEntries[9] = {0, 0, 0, 63, 32, 1, 3, 16, 62};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(blocks.palette[i], firstEntries[i]) << i;
    for (std::size_t i = 9; i < 768; ++i) ASSERT_EQ(blocks.palette[i], 0) << i;
}

TEST(Picture, FaultsNameTheFile) {
    xp::png::IndexedImage notSixBit = Blank(320, 200);
    // 4 and 8 are the forms of 1 and 2; 13 is not one, as 3 expands to 12, so only blue is named.
    notSixBit.palette.push_back({4, 8, 13});
    const std::pair<xp::png::IndexedImage, const char*> cases[] = {
        {notSixBit, "picture.png: palette entry 2: blue 13 is not a 6-bit value v stored as (v << 2) | (v >> 4)"},
        {Blank(320, 240), "picture.png: is 320 x 240, the picture is 320 x 200"},
    };
    for (const auto& [image, message] : cases) {
        try {
            ConvertPicture(image, "picture.png");
            ADD_FAILURE() << "accepted: " << message;
        } catch (const SourceError& e) {
            // The palette case is thrown as SourceErrors, yet its text here must be the entry's
            // line alone, without the --snap-palette hint.
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// A palette converted the usual way holds 8-bit values: every bad entry is
// named up to the cap, and snapping rounds them to the nearest 6-bit value.
TEST(Picture, EightBitPalettesAreNamedEntryByEntryOrSnapped) {
    xp::png::IndexedImage eightBit = Blank(320, 200);
    eightBit.palette.clear();
    // Red rises as blue falls, and 255 - v is a 6-bit form exactly when v is, so both components
    // of an entry are good or bad together. From 0 to 199 there are 50 such forms, which leaves
    // 150 bad entries.
    for (int i = 0; i < 200; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        eightBit.palette.push_back({v, 0, static_cast<std::uint8_t>(255 - i)});
    }
    try {
        ConvertPicture(eightBit, "picture.png");
        ADD_FAILURE() << "accepted";
    } catch (const SourceErrors& e) {
        // An assertion that stops the test, since the lines are indexed up to 51 below.
        ASSERT_EQ(e.lines.size(), 52u) << "50 entries, the rest counted, the hint";
        EXPECT_EQ(e.lines[0],
                  "picture.png: palette entry 1: red 1, blue 254 are not 6-bit values v stored as (v << 2) | (v >> 4)");
        // 150 bad entries less the 50 shown.
        EXPECT_EQ(e.lines[50], "picture.png: 100 more faults not shown");
        EXPECT_EQ(e.lines[51],
                  "picture.png: 150 palette entries hold 8-bit values; build --snap-palette rounds them to 6 bits");
    }
    const PictureBlocks snapped = ConvertPicture(eightBit, "picture.png", true);
    EXPECT_EQ(snapped.snappedEntries, 150u);
    const struct {
        std::size_t entry;
        std::uint8_t red, blue;
    } expected[] = {{0, 0, 63}, {1, 0, 63}, {2, 0, 63}, {128, 32, 31}, {199, 49, 14}};
    for (const auto& e : expected) {
        EXPECT_EQ(snapped.palette[3 * e.entry], e.red) << e.entry;
        EXPECT_EQ(snapped.palette[3 * e.entry + 2], e.blue) << e.entry;
    }
}

}  // namespace
}  // namespace scroller::source
