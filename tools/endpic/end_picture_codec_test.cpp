/*
 * Tests the codec from both sides: the exact bytes the encoder writes, a round trip through the
 * decoder, and the fault text for bad streams and palettes. Picture builds a full image from a
 * colour function and Encode passes it on; Filled and PlainRow build streams by hand, so expected
 * bytes don't come from the encoder under test. The fault tests spoil one thing at a time in
 * otherwise good input.
 */
#include "tools/endpic/end_picture_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace xp::endpic {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns exactly kPixels bytes, row after row, which the fixed-size span in Encode relies on.
std::vector<std::uint8_t> Picture(const std::function<std::uint8_t(int x, int y)>& colour) {
    std::vector<std::uint8_t> pixels(kPixels);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) pixels[static_cast<std::size_t>(y) * kWidth + x] = colour(x, y);
    }
    return pixels;
}

Bytes Encode(const std::vector<std::uint8_t>& pixels) {
    return EncodeEndPicture(std::span<const std::uint8_t, kPixels>(pixels.data(), kPixels));
}

// The stream of one row of a single colour: five runs of 63 and one of 5.
Bytes PlainRow(std::uint8_t colour) {
    // Twelve bytes in all; C5h is C0h + 5, the 5 pixels left after 5 x 63 = 315.
    Bytes row;
    for (int i = 0; i < 5; ++i) row.insert(row.end(), {0xFF, colour});
    row.insert(row.end(), {0xC5, colour});
    return row;
}

// First row as given (the rest of it colour 0), every other row colour 0: the
// stream starts with the first row's bytes, then the plain rows follow.
struct EncodeCase {
    const char* name;
    // Must not end in colour 0, or its last pixels would merge with the plain stretch that follows
    // and change the expected bytes.
    Bytes rowStart;
    Bytes stream;  // the stream up to the first plain colour-0 stretch
};

TEST(EncodeEndPicture, WritesRunsWhereTheyPayAndHighColoursOnlyAsRuns) {
    // The cases sit on both sides of the two limits: two alike against three alike, and C0h
    // against C1h.
    const EncodeCase cases[] = {
        {"single literal colours stay single bytes", {0x12, 0x13, 0x12}, {0x12, 0x13, 0x12}},
        {"two alike are as short as a run: two bytes", {0x6E, 0x6E, 0x05}, {0x6E, 0x6E, 0x05}},
        {"three alike become a run", {0x6F, 0x6F, 0x6F, 0x05}, {0xC3, 0x6F, 0x05}},
        {"C0h is the last literal colour", {0xC0, 0x05}, {0xC0, 0x05}},
        {"C1h alone is a run of one", {0xC1, 0x05}, {0xC1, 0xC1, 0x05}},
        {"FFh twice is a run of two", {0xFF, 0xFF, 0x05}, {0xC2, 0xFF, 0x05}},
        {"a high colour between literals", {0x07, 0xE0, 0x07}, {0x07, 0xC1, 0xE0, 0x07}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pixels = Picture([&](int x, int y) {
            return y == 0 && x < static_cast<int>(c.rowStart.size()) ? c.rowStart[x] : std::uint8_t{0};
        });
        const Bytes stream = Encode(pixels);
        // Stops the test here if the stream is too short, since the next line builds a range of
        // this length from it.
        ASSERT_GE(stream.size(), c.stream.size());
        // Only the start is compared; the round trip below covers the rest of the picture.
        EXPECT_EQ(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(c.stream.size())), c.stream);
        const DecodedPicture back = DecodeEndPicture(stream);
        EXPECT_EQ(back.fault, "");
        EXPECT_EQ(back.pixels, pixels);
    }
}

TEST(EncodeEndPicture, RunsStopAtTheEndOfEveryRowAndTheStreamAtTheLastPixel) {
    // One colour everywhere: each row is its own five runs of 63 and one of 5,
    // although the whole picture could be fewer, longer-spanning runs.
    for (const std::uint8_t colour : {std::uint8_t{0x00}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(colour));
        const Bytes stream = Encode(Picture([&](int, int) { return colour; }));
        Bytes expected;
        // 200 rows of 12 bytes make 2,400. Runs that crossed rows would need only 1,016 of them,
        // 2,032 bytes, so the comparison would show it.
        for (int y = 0; y < kHeight; ++y) {
            const Bytes row = PlainRow(colour);
            expected.insert(expected.end(), row.begin(), row.end());
        }
        EXPECT_EQ(stream, expected);
    }
    // A stretch of 64 and one of 65 alike: a run of 63, then the rest.
    const auto pixels = Picture([](int x, int y) {
        // 64 pixels of colour 9 leave one after the run of 63, and 65 of colour 10 leave two. Both
        // rests are short enough to be written as single bytes.
        if (y == 0) return static_cast<std::uint8_t>(x < 64 ? 9 : (x < 129 ? 10 : 11));
        return std::uint8_t{0};
    });
    const Bytes stream = Encode(pixels);
    const Bytes start = {0xFF, 9, 9, 0xFF, 10, 10, 10};
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(start.size())), start);
}

TEST(EncodeEndPicture, ABusyPictureComesBackPixelForPixel) {
    // Every colour, single pixels and runs of every length, across row ends.
    const auto pixels = Picture([](int x, int y) {
        // The band width changes with the row, from 1 to 70 pixels. As 37 is odd, neighbouring
        // bands differ modulo 256.
        const int band = (x / (1 + (y % 70))) + y;
        return static_cast<std::uint8_t>((band * 37 + (x % 5 == 0 ? x : 0)) & 0xFF);
    });
    const Bytes stream = Encode(pixels);
    const DecodedPicture back = DecodeEndPicture(stream);
    ASSERT_EQ(back.fault, "");
    EXPECT_EQ(back.pixels, pixels);
    // 128,000 bytes is the most a stream can take, with every pixel a lone colour above C0h.
    EXPECT_LT(stream.size(), 2 * kPixels);
}

struct DecodeFaultCase {
    const char* name;
    Bytes stream;
    // Compared as a prefix, so a case may leave out the byte position at the end of the message.
    std::string fault;
};

// For 64,000 pixels this gives 1,015 runs and 55 single bytes. The singles let it stop at any
// count, which the cases use to end one or two pixels short.
Bytes Filled(std::size_t pixels) {  // `pixels` pixels of colour 1 as runs of 63 and singles
    Bytes stream;
    for (; pixels >= 63; pixels -= 63) stream.insert(stream.end(), {0xFF, 1});
    stream.insert(stream.end(), pixels, 1);
    return stream;
}

TEST(DecodeEndPicture, NamesWhatIsWrongWithAStream) {
    auto with = [](Bytes stream, const Bytes& tail) {
        stream.insert(stream.end(), tail.begin(), tail.end());
        return stream;
    };
    // The C1h tail lacks its colour byte, and the C3h tail asks for three pixels where two are
    // left.
    const DecodeFaultCase cases[] = {
        {"empty", {}, "the stream ends after 0 of 64000 pixels"},
        {"short by one", Filled(kPixels - 1), "the stream ends after 63999 of 64000 pixels"},
        {"a run byte without its colour", with(Filled(kPixels - 1), {0xC1}), "the stream ends inside the run at byte "},
        {"a run past the last pixel", with(Filled(kPixels - 2), {0xC3, 7}), "the run at byte "},
        {"bytes after the last pixel", with(Filled(kPixels), {1, 2}), "2 bytes follow the 64000th pixel"},
    };
    for (const DecodeFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture decoded = DecodeEndPicture(c.stream);
        // rfind with position 0 can match only at the start, so a result of 0 means the fault
        // begins with the expected text.
        EXPECT_EQ(decoded.fault.rfind(c.fault, 0), 0u) << decoded.fault;
    }
    // This stream has 55 single bytes where the encoder would write a run, and the decoder accepts
    // it all the same.
    EXPECT_EQ(DecodeEndPicture(Filled(kPixels)).fault, "");
}

std::vector<png::Rgb> GoodPalette() {
    std::vector<png::Rgb> palette(256);
    for (std::size_t i = 0; i < 16; ++i) {
        palette[i] = {ToEightBit(kStandardColours[i][0]), ToEightBit(kStandardColours[i][1]),
                      ToEightBit(kStandardColours[i][2])};
    }
    // Each component stays within 0-63 (i / 8 reaches 31) and the three follow different formulas,
    // so swapped components would show. Entry 20 is (20, 43, 2).
    for (std::size_t i = 16; i < 255; ++i) {
        const auto v = static_cast<std::uint8_t>(i % 64);
        palette[i] = {ToEightBit(v), ToEightBit(static_cast<std::uint8_t>(63 - v)),
                      ToEightBit(static_cast<std::uint8_t>(i / 8))};
    }
    palette[255] = {255, 255, 255};
    return palette;
}

TEST(CheckPalette, GivesTheSixBitPaletteOrItsFault) {
    const PaletteCheck good = CheckPalette(GoodPalette());
    EXPECT_EQ(good.fault, "");
    EXPECT_EQ(good.palette[3 * 3 + 2], 42);   // cyan's blue
    EXPECT_EQ(good.palette[3 * 20 + 1], 43);  // 63 - 20
    EXPECT_EQ(good.palette[767], 63);

    struct Case {
        const char* name;
        std::function<void(std::vector<png::Rgb>&)> spoil;
        std::string fault;
    };
    // 170 and 251 are proper expansions of 42 and 62, so those two cases pass the component check
    // and reach the check of fixed colours. 201 isn't one, as 50 expands to 203.
    const Case cases[] = {
        {"short", [](auto& p) { p.resize(16); }, "the palette has 16 entries, needs all 256"},
        {"long", [](auto& p) { p.resize(300); }, "the palette has 300 colours, more than 256"},
        {"not a 6-bit expansion", [](auto& p) { p[100].g = 201; },
         "palette entry 100: green 201 is not a 6-bit value v stored as (v << 2) | (v >> 4)"},
        {"standard colour changed",
         [](auto& p) {
             p[6] = {170, 170, 0};
         },
         "palette entry 6 is (42, 42, 0), not the standard VGA colour (42, 21, 0) (6-bit)"},
        {"entry 255 not white",
         [](auto& p) {
             p[255] = {251, 255, 255};
         },
         "palette entry 255 is (62, 63, 63), not white (63, 63, 63) (6-bit)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh palette for each case, so one case's damage doesn't reach the next.
        std::vector<png::Rgb> palette = GoodPalette();
        c.spoil(palette);
        EXPECT_EQ(CheckPalette(palette).fault, c.fault);
    }
}

}  // namespace
}  // namespace xp::endpic
