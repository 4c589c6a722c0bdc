/*
 * Compiles a temporary source directory through the overload that takes an image reader, then
 * checks what the reader was asked for and what reached the compiled set. The fixture lays down
 * the files, a lambda in each test answers with a decoded image or an exception by file name, and
 * Find picks single blocks out of the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scroller/content.h"
#include "scroller/source/content_set.h"

namespace scroller::source {
namespace {

namespace fs = std::filesystem;

// A source directory whose PNG files are not PNGs at all: only a reader that
// does not read them can compile it.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
            (std::string("content_set_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left files here, and an extra source among
        // them would be compiled too.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "fonts");
        for (const char* name : {"picture.png", "fonts/font3.png"}) std::ofstream(dir_ / name) << "decoded elsewhere";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

xp::png::IndexedImage Image(int width, int height, std::uint8_t index) {
    xp::png::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, index);
    // Entry 1 holds 4, 8 and 255, the 8-bit forms of 1, 2 and 63, so the picture compiles without
    // palette snapping.
    image.palette = {{0, 0, 0}, {4, 8, 255}};
    return image;
}

// Returns a pointer into set.blocks, valid only as long as the set, or null if that block was not
// compiled.
const BuiltBlock* Find(const CompiledSet& set, scroller::Block block) {
    for (const BuiltBlock& b : set.blocks) {
        if (b.block == block) return &b;
    }
    return nullptr;
}

TEST_F(ReaderTest, PngSourcesComeThroughTheReader) {
    std::vector<std::string> asked;
    const CompiledSet set = CompileContentSet(dir_, [&](const fs::path& file) {
        asked.push_back(file.filename().string());
        // The font sheet is all index 0, so no glyph can have pixels below its font's height.
        return file.filename() == "picture.png" ? Image(320, 200, 1) : Image(128, 256, 0);
    });
    ASSERT_TRUE(set.errors.empty()) << set.errors.front();
    // Only the two files SetUp wrote are asked for, the font before the picture.
    EXPECT_EQ(asked, (std::vector<std::string>{"font3.png", "picture.png"}));
    const BuiltBlock* picture = Find(set, scroller::Block::kPicture);
    const BuiltBlock* palette = Find(set, scroller::Block::kPalette);
    ASSERT_TRUE(picture && palette);
    EXPECT_EQ(picture->bytes, std::vector<std::uint8_t>(scroller::kPictureBytes, 1));
    // Entry 1 starts at byte 3, after the three components of entry 0.
    EXPECT_EQ(std::vector<std::uint8_t>(palette->bytes.begin() + 3, palette->bytes.begin() + 6),
              (std::vector<std::uint8_t>{1, 2, 63}));
    EXPECT_NE(Find(set, scroller::Block::kFonts), nullptr);
}

TEST_F(ReaderTest, ARefusedPictureIsOneErrorLineAndTheOthersStillCompile) {
    const CompiledSet set = CompileContentSet(dir_, [&](const fs::path& file) -> xp::png::IndexedImage {
        if (file.filename() == "picture.png")
            throw xp::png::PngError(file.string() + ": not an indexed-colour image (it is RGB)");
        return Image(128, 256, 0);
    });
    // The exception text already begins with the path, so the error line must carry it once, not
    // twice.
    EXPECT_EQ(
        set.errors,
        (std::vector<std::string>{(dir_ / "picture.png").string() + ": not an indexed-colour image (it is RGB)"}));
    EXPECT_NE(Find(set, scroller::Block::kFonts), nullptr);
    EXPECT_EQ(Find(set, scroller::Block::kPicture), nullptr);
}

}  // namespace
}  // namespace scroller::source
