/*
 * Tests the sprite codec from three sides: exact bytes for hand-made rows, round trips of
 * generated pictures, and the messages for malformed blocks. Index 254 is the transparent one
 * throughout, for encoding and decoding alike. The exact rows fix how the encoder chooses between
 * runs of equal or nearly equal cost, which a round trip alone would not notice.
 */
#include "tools/sprite/sprite_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace xp::sprite {
namespace {

// Encodes the row as a sprite one pixel high and drops the width and height bytes, so that tests
// compare runs only.
std::vector<std::uint8_t> EncodeRowOf(const std::vector<std::uint8_t>& row, Mode mode) {
    std::vector<std::uint8_t> out;
    EncodeSprite({static_cast<int>(row.size()), 1, row}, mode, std::uint8_t{254}, out);
    return std::vector<std::uint8_t>(out.begin() + 2, out.end());  // without the header
}

TEST(SpriteCodec, ReproducesTheForegroundPicturesFirstRuns) {
    // Top row of the 90x49 foreground: skip 2, literal 17, skip 2, literal 7,
    // repeat 5 x 49h; here the rest of the row is transparent.
    const std::vector<std::uint8_t> literal17 = {0x4B, 0x7C, 0x7A, 0x64, 0x62, 0x61, 0x61, 0x61, 0x62,
                                                 0x62, 0x62, 0x61, 0x61, 0x60, 0x7A, 0x4C, 0x4B};
    const std::vector<std::uint8_t> literal7 = {0x4E, 0x57, 0x48, 0x46, 0x47, 0x47, 0x48};
    std::vector<std::uint8_t> row = {254, 254};
    row.insert(row.end(), literal17.begin(), literal17.end());
    row.insert(row.end(), {254, 254});
    row.insert(row.end(), literal7.begin(), literal7.end());
    row.insert(row.end(), 5, 0x49);
    row.resize(90, 254);

    // The three 61h and three 62h in a row stay in the literal: a repeat would take 3 bytes for 3
    // pixels, and the literal after it would need 2 more for its own code and count.
    std::vector<std::uint8_t> want = {0x00, 0x02, 0x01, 0x11};
    want.insert(want.end(), literal17.begin(), literal17.end());
    want.insert(want.end(), {0x00, 0x02, 0x01, 0x07});
    want.insert(want.end(), literal7.begin(), literal7.end());
    // The last skip covers what is left of the row: 90 - (2 + 17 + 2 + 7 + 5) = 57.
    want.insert(want.end(), {0x02, 0x05, 0x49, 0x00, 57});
    EXPECT_EQ(EncodeRowOf(row, Mode::Picture), want);
}

// A repeat takes 3 bytes, but cutting a literal in two adds another code and count. For six alike
// between two other pixels the split costs 3 + 3 + 3 = 9 bytes against 2 + 8 = 10 for one literal;
// for three alike it costs 9 against 7.
TEST(SpriteCodec, RepeatRunsOnlyWhereTheyPay) {
    // Has to equal the transparent index that EncodeRowOf passes, or the skip cases would be
    // encoded as literals.
    constexpr std::uint8_t T = 254;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> row;
        Mode mode;
        std::vector<std::uint8_t> want;
    } cases[] = {
        {"three alike fill a row", {7, 7, 7}, Mode::Picture, {2, 3, 7}},
        {"three alike inside a literal", {1, 7, 7, 7, 2}, Mode::Picture, {1, 5, 1, 7, 7, 7, 2}},
        {"three alike ending a literal: tie keeps the literal", {1, 7, 7, 7}, Mode::Picture, {1, 4, 1, 7, 7, 7}},
        {"six alike inside a literal", {1, 7, 7, 7, 7, 7, 7, 2}, Mode::Picture, {1, 1, 1, 2, 6, 7, 1, 1, 2}},
        {"colour 0 is a colour", {0, 0, 0, 0}, Mode::Picture, {2, 4, 0}},
        {"transparent pixels are skipped", {T, T, 5, T}, Mode::Picture, {0, 2, 1, 1, 5, 0, 1}},
        {"a transparent row is one skip", {T, T, T, T, T}, Mode::Picture, {0, 5}},
        {"glyphs never repeat", {7, 7, 7, 7, 7, 7}, Mode::Glyph, {1, 6, 7, 7, 7, 7, 7, 7}},
        {"glyph skips", {T, 7, 7, T, T}, Mode::Glyph, {0, 1, 1, 2, 7, 7, 0, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeRowOf(c.row, c.mode), c.want) << c.name;
}

// Packs 20 sprites per mode into one block, so the test also shows that the decoder finds where
// each sprite ends.
TEST(SpriteCodec, DecodesWhatItEncodesForEveryMode) {
    // The fixed seed gives the same pictures on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (const Mode mode : {Mode::Picture, Mode::Glyph}) {
        std::vector<PixelArea> areas;
        std::vector<std::uint8_t> block;
        for (int n = 0; n < 20; ++n) {
            PixelArea area{1 + static_cast<int>(random() % 255), 1 + static_cast<int>(random() % 40), {}};
            // Runs of random length and colour, some transparent, as in drawn art.
            while (area.pixels.size() < static_cast<std::size_t>(area.width) * area.height) {
                const auto colour = static_cast<std::uint8_t>(random() % 4 == 0 ? 254 : random() % 256);
                const std::size_t length = 1 + random() % 12;
                for (std::size_t i = 0; i < length; ++i) {
                    // About a third of the pixels get a random colour below 254, which breaks the
                    // runs up and leaves both short and long ones.
                    area.pixels.push_back(random() % 3 == 0 ? static_cast<std::uint8_t>(random() % 254) : colour);
                }
            }
            // The last run may go past the area, so the excess is cut off.
            area.pixels.resize(static_cast<std::size_t>(area.width) * area.height);
            EncodeSprite(area, mode, std::uint8_t{254}, block);
            areas.push_back(area);
        }
        const auto sprites = DecodeBlock(block, 254);
        ASSERT_EQ(sprites.size(), areas.size());
        std::size_t end = 0;
        for (std::size_t n = 0; n < areas.size(); ++n) {
            // The pixels match only because the decoder fills skipped ones with the same index,
            // 254, that the encoder skipped.
            EXPECT_EQ(sprites[n].area.pixels, areas[n].pixels) << "sprite " << n;
            // Each sprite must start exactly where the one before it ended, and the last must end
            // with the block.
            EXPECT_EQ(sprites[n].offset, end);
            end = sprites[n].offset + sprites[n].bytes;
            if (mode == Mode::Glyph) {
                EXPECT_EQ(sprites[n].runs.repeat, 0);
            }
        }
        EXPECT_EQ(end, block.size());
    }
}

// The byte numbers are the reader's position when it fails, after the bytes it has read. The zero
// width is therefore reported at byte 2, once both header bytes are in. In the cut second sprite,
// the first takes bytes 0 to 3 and the second, two rows high, has data for one row only, so it
// fails at byte 8.
TEST(SpriteCodec, MalformedBlocksSayWhere) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
        std::string error;
    } cases[] = {
        {"zero width", {0, 1, 0, 1}, "sprite 1 at byte 2: width and height must be 1 to 255"},
        {"bad code", {2, 1, 3, 2}, "sprite 1 at byte 4: run code 3 in row 0"},
        {"run past the width", {2, 1, 0, 1, 0, 2}, "does not fit the width 2"},
        {"empty run", {2, 1, 0, 0}, "run of 0 at column 0"},
        {"cut literal", {2, 1, 1, 2, 9}, "block ends inside a literal run"},
        {"cut second sprite", {1, 1, 0, 1, 1, 2, 0, 1}, "sprite 2 at byte 8: block ends inside a run"},
        {"cut header", {1, 1, 0, 1, 1}, "sprite 2 at byte 5: block ends inside the header"},
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            DecodeBlock(c.block, 254);
        } catch (const FormatError& e) {
            error = e.what();
        }
        // If nothing is thrown, error stays empty, the search finds nothing and the case fails.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace xp::sprite
