/*
 * Checks the PNG reader and writer by passing small pictures through real files and through bytes
 * altered in memory. Written pictures are read back either by the library's own reader or by
 * libpng's simplified API, which gives a second opinion on format and colours. The refusal tests
 * turn a thrown PngError into its text and compare that with the expected message, so the wording
 * of those errors is part of what is pinned. Files go into a directory that is emptied before a
 * test and deleted after it.
 */
#include "lib/png/png_image.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace xp::png {
namespace {

class PngImageTest : public ::testing::Test {
protected:
    // The seed and test name make up the directory name, so a later run with the same seed meets
    // the same path. Removing it first keeps leftovers of an interrupted run out of the checks for
    // absent files.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
            ("png_image_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path path(const char* name) const { return dir_ / name; }

    static IndexedImage Sample() {
        IndexedImage image;
        image.width = 5;
        image.height = 3;
        // The indexes run 0, 3, 2, 1 and repeat, so the four palette entries are all used. With a
        // width of 5 the next row starts at 3 instead of 0, so shifted or swapped rows would show.
        for (int i = 0; i < 15; ++i) image.pixels.push_back(static_cast<std::uint8_t>((i * 7) % 4));
        image.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {12, 34, 56}};
        return image;
    }

    // Returns the message of a PngError, or an empty string when the action throws nothing.
    // Another exception type is not caught here and fails the test by itself.
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const PngError& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir_;
};

TEST_F(PngImageTest, IndexedRoundTripKeepsPixelsAndPalette) {
    const IndexedImage image = Sample();
    WriteIndexed(path("a.png"), image);
    const IndexedImage back = ReadIndexed(path("a.png"), 5, 3);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_EQ(back.palette, image.palette);
    EXPECT_FALSE(std::filesystem::exists(path("a.png.tmp")));
}

TEST_F(PngImageTest, ReadErrorsNameTheFileAndTheFault) {
    WriteIndexed(path("small.png"), Sample());
    const std::uint8_t rgb[2 * 2 * 3] = {};
    WriteRgb(path("rgb.png"), 2, 2, rgb);
    std::ofstream(path("text.png")) << "this is not a picture";
    // The escape ends at 89 because P is no hex digit. This leaves four bytes, a correct start of
    // the eight-byte PNG signature that stops too soon.
    std::ofstream(path("short.png")) << "\x89PNG";

    struct Case {
        const char* name;
        std::function<void()> action;
        std::string expected;
    } cases[] = {
        {"missing", [&] { ReadIndexed(path("none.png")); }, path("none.png").string() + ": cannot open"},
        {"not a png", [&] { ReadIndexed(path("text.png")); }, path("text.png").string() + ": not a PNG file"},
        {"too short", [&] { ReadIndexed(path("short.png")); }, path("short.png").string() + ": not a PNG file"},
        {"rgb", [&] { ReadIndexed(path("rgb.png")); },
         path("rgb.png").string() + ": not an indexed-colour image (it is RGB)"},
        {"wrong size", [&] { ReadIndexed(path("small.png"), 6, 3); },
         path("small.png").string() + ": wrong size 5x3, needs 6x3"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.action);
        // Only the start of the message is compared, so a case may leave out details that follow,
        // such as a reason after "cannot open".
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << c.name << ": " << error;
    }
}

TEST_F(PngImageTest, RgbWriteReadsBackThroughLibpng) {
    const std::uint8_t rgb[3 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252, 0, 0, 0, 255, 255, 255};
    WriteRgb(path("rgb.png"), 3, 2, rgb);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Fills in the width, height and native format from the header. The wanted output format has
    // to be set between this call and png_image_finish_read.
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path("rgb.png").c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    image.format = PNG_FORMAT_RGB;
    std::uint8_t back[sizeof rgb] = {};
    // A row stride of 0 means rows packed without padding, here 9 bytes each, which matches the
    // layout of the array written.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back, 0, nullptr));
    EXPECT_TRUE(std::equal(std::begin(rgb), std::end(rgb), std::begin(back)));
}

// Up to 256 colours become a palette image, one more a truecolour one; both
// show exactly the pixels given.
TEST_F(PngImageTest, PixelsAreWrittenAsAPaletteImageWhenTheyFitOne) {
    for (const int colours : {1, 256, 257}) {
        const int width = 300, height = 3;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::uint32_t c = static_cast<std::uint32_t>(i % colours);
            // Keeps the values of c distinct as colours: 0 to 255 differ in red, and 256, whose
            // red and blue are both 0, gets green 1 and becomes 0x000100 rather than black. The
            // 900 pixels are enough for all 257 to occur.
            pixels[i] = ((c & 0xFF) << 16) | ((c >> 8) << 8) | ((c * 37) & 0xFF);
        }
        WritePixels(path("pixels.png"), width, height, pixels);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path("pixels.png").c_str()));
        // At this point the format still describes the file itself, so the colormap flag tells
        // whether a palette was written. The next assignment overwrites it.
        EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0, colours <= 256) << colours;
        image.format = PNG_FORMAT_BGRA;  // one 0xAARRGGBB word per pixel on little-endian hosts
        std::vector<std::uint32_t> back(pixels.size());
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
        // libpng fills the top byte with alpha, while the pixels given have 0 there, so it is
        // masked off before comparing.
        for (std::uint32_t& p : back) p &= 0xFFFFFF;
        EXPECT_EQ(back, pixels) << colours;
    }
}

// Pixels made while they are written: each row holds a colour the picture
// does not use until ready() has been asked for it, so a row read too early
// shows in the file. The file is the one written of the finished pixels.
TEST_F(PngImageTest, PixelsMadeWhileWrittenAreReadOnlyOnceReady) {
    // Three colours take the palette path and 257 the truecolour one, so both are exercised with
    // rows that arrive late.
    for (const int colours : {3, 257}) {
        const int width = 64, height = 40;
        std::vector<std::uint32_t> finished(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < finished.size(); ++i) {
            // With 3 colours the pattern repeats after 9 pixels. As 64 is 7 * 9 + 1, each row
            // starts one pixel further into it, and row 9 equals row 0.
            const std::uint32_t c = static_cast<std::uint32_t>((i / 3) % colours);  // runs, and rows that repeat
            finished[i] = (c & 0xFF) << 8 | c >> 8;
        }
        WritePixels(path("finished.png"), width, height, finished);

        // Finished colours have no red, so this filler can't be mistaken for one of them.
        std::vector<std::uint32_t> pixels(finished.size(), 0xABCDEF);
        int made = 0, asks = 0;
        // The count is cumulative and made persists between calls, so ready(5) after ready(3)
        // copies rows 3 and 4, and asking again for rows already made copies nothing.
        const RowsReady ready = [&](int rows) {
            ++asks;
            EXPECT_LE(rows, height);
            for (; made < rows; ++made) {
                std::copy_n(&finished[static_cast<std::size_t>(made) * width], width,
                            &pixels[static_cast<std::size_t>(made) * width]);
            }
        };
        WritePixels(path("made.png"), width, height, pixels, FileMode::Replace, ready);
        EXPECT_EQ(made, height) << colours;
        // One early request for the whole height would also give the right file, so the number of
        // calls is checked to show that rows are asked for step by step.
        EXPECT_GE(asks, height) << colours;
        std::ifstream a(path("finished.png"), std::ios::binary), b(path("made.png"), std::ios::binary);
        const std::string first{std::istreambuf_iterator<char>(a), {}}, second{std::istreambuf_iterator<char>(b), {}};
        EXPECT_EQ(first, second) << colours;
    }
}

TEST_F(PngImageTest, TruncatedFileIsReportedAsDamaged) {
    WriteIndexed(path("whole.png"), Sample());
    const auto size = std::filesystem::file_size(path("whole.png"));
    std::filesystem::copy_file(path("whole.png"), path("cut.png"));
    // The closing IEND chunk takes 12 bytes, so the cut removes it and the last 8 bytes of the
    // chunk before it. The signature and header stay intact, and the error must be about damage,
    // not about the file type.
    std::filesystem::resize_file(path("cut.png"), size - 20);
    const std::string error = ErrorOf([&] { ReadIndexed(path("cut.png")); });
    EXPECT_NE(error.find("cut.png: damaged PNG"), std::string::npos) << error;
}

// A small picture whose header claims width x height: a few hundred bytes that
// would ask for gigabytes.
std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> png, std::uint32_t width, std::uint32_t height) {
    // Signature (8), IHDR length (4) and type (4), then width and height.
    for (int i = 0; i < 4; ++i) {
        // Numbers in a PNG are big-endian: 20000 is 0x4E20 and is stored as 00 00 4E 20.
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and is
    // stored right after them at 29. It must be renewed after the size changes, or the header
    // could be refused for its checksum instead of its size.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

TEST_F(PngImageTest, HugeClaimedSizesAreRefusedBeforeThePixelsAreAllocated) {
    WriteIndexed(path("small.png"), Sample());
    std::ifstream in(path("small.png"), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> small((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 20000 x 20000 is 400 million pixels with each side still under kMaxSide, so the pixel limit
    // is what refuses it. The second case shows that a required size is checked ahead of that
    // limit, and in the third the sides exceed kMaxSide and libpng's own header error comes
    // through.
    const struct {
        std::uint32_t width, height;
        std::optional<ImageSize> expected;
        std::string error;
    } cases[] = {
        {20000, 20000, std::nullopt, "big: too large (20000x20000, at most 16777216 pixels)"},
        {20000, 20000, ImageSize{320, 200}, "big: wrong size 20000x20000, needs 320x200"},
        {1000000, 1000000, std::nullopt, "big: damaged PNG (Invalid IHDR data)"},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> big = WithClaimedSize(small, c.width, c.height);
        EXPECT_EQ(ErrorOf([&] { DecodeIndexed(big, "big", c.expected); }), c.error) << c.width;
    }
}

// 141 bytes whose text chunk claims 0x7FFFFFF0: refused before libpng would
// allocate 2 GiB for it (fuzz/corpus/png/text_claims_2gib.png).
TEST_F(PngImageTest, ChunksClaimingMoreThanTheyMayHoldAreRefusedBeforeTheyAreAllocated) {
    const std::vector<std::uint8_t> small = [&] {
        WriteIndexed(path("small.png"), Sample());
        std::ifstream in(path("small.png"), std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    // Builds a file that breaks off inside its second chunk: the claimed length, the type and
    // bytesAfter filler bytes, with no checksum or end chunk. With 100 filler bytes that makes 33
    // + 4 + 4 + 100 = 141.
    const auto withChunk = [&](std::uint32_t length, std::string_view type, std::size_t bytesAfter) {
        std::vector<std::uint8_t> png(small.begin(), small.begin() + 33);  // signature and IHDR
        for (int i = 0; i < 4; ++i) png.push_back(static_cast<std::uint8_t>(length >> (24 - 8 * i)));
        png.insert(png.end(), type.begin(), type.end());
        png.resize(png.size() + bytesAfter, 'x');
        return png;
    };
    // The same huge length gives different errors for tEXt and IDAT, since the per-chunk limit is
    // not what refuses image data. The zTXt case is under that limit and is refused because 2000
    // bytes are claimed and 100 follow.
    const struct {
        std::uint32_t length;
        const char* type;
        std::size_t bytesAfter;
        std::string error;
    } cases[] = {
        {0x7FFFFFF0, "tEXt", 100,
         "big: damaged PNG (the tEXt chunk claims 2147483632 bytes, over the 1048576 a chunk may hold)"},
        {0x7FFFFFF0, "IDAT", 100, "big: damaged PNG (the IDAT chunk claims 2147483632 bytes; the file ends after 100)"},
        {2000, "zTXt", 100, "big: damaged PNG (the zTXt chunk claims 2000 bytes; the file ends after 100)"},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> png = withChunk(c.length, c.type, c.bytesAfter);
        EXPECT_EQ(ErrorOf([&] { DecodeIndexed(png, "big", std::nullopt); }), c.error) << c.type;
    }
    std::ifstream seed(std::filesystem::path(XP_SOURCE_DIR) / "fuzz/corpus/png/text_claims_2gib.png", std::ios::binary);
    const std::vector<std::uint8_t> regression((std::istreambuf_iterator<char>(seed)),
                                               std::istreambuf_iterator<char>());
    // A seed file that can't be opened reads as empty, so this stops the test with a clear cause
    // before the decoder is tried.
    ASSERT_EQ(regression.size(), 141u);
    EXPECT_NE(ErrorOf([&] { DecodeIndexed(regression, "seed", std::nullopt); }).find("tEXt chunk claims 2147483632"),
              std::string::npos);
}

TEST_F(PngImageTest, RejectedWritesLeaveNoFile) {
    IndexedImage bad = Sample();
    bad.pixels[4] = 9;  // beyond the four palette entries
    EXPECT_NE(ErrorOf([&] { WriteIndexed(path("bad.png"), bad); }), "");
    EXPECT_NE(ErrorOf([&] { WriteIndexed(dir_ / "no_such_dir" / "x.png", Sample()); }), "");
    // A 2 x 2 picture needs 12 bytes, so 5 are too few.
    const std::uint8_t rgb[5] = {};
    EXPECT_NE(ErrorOf([&] { WriteRgb(path("rgb.png"), 2, 2, rgb); }), "");
    // Looking at the whole directory also catches a temporary file under another name, or a
    // no_such_dir created along the way.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
}  // namespace xp::png
