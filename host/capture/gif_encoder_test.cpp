#include "host/capture/gif_encoder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <numeric>
#include <random>
#include <vector>

#include "host/testing/gif_reader.h"

namespace host {
namespace {
namespace fs = std::filesystem;
using testing::GifFile;
using testing::ReadGif;

class GifEncoderTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file(const char* name) const { return dir_ / name; }

    fs::path dir_ = fs::temp_directory_path() / ("xp_gif_" + std::to_string(::getpid()));
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> indexes;
    std::vector<std::uint32_t> colours;
    bool repeat = false;
    PalettePicture view() const { return {width, height, indexes, colours, repeat}; }
    std::vector<std::uint32_t> rgb() const {
        std::vector<std::uint32_t> out;
        for (const std::uint8_t i : indexes) out.push_back(colours[i]);
        return out;
    }
};

std::vector<std::uint32_t> Ramp(int count, std::uint32_t seed) {
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        colours[static_cast<std::size_t>(i)] = (static_cast<std::uint32_t>(i) * 0x010305u + seed) & 0xFFFFFFu;
    return colours;
}

Picture Noise(int width, int height, int colours, std::uint32_t seed) {
    std::mt19937 random(seed);
    Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height), Ramp(colours, seed),
              false};
    for (std::uint8_t& i : p.indexes) i = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
    return p;
}

// Each picture shown for `refreshes` refreshes (the rest as repeats).
GifFile Write(const fs::path& path, const std::vector<Picture>& pictures, int refreshes = 1) {
    GifEncoder gif(path, pictures[0].width, pictures[0].height);
    for (const Picture& p : pictures) {
        gif.addPicture(p.view());
        PalettePicture again = p.view();
        again.repeat = true;
        for (int i = 1; i < refreshes; ++i) gif.addPicture(again);
    }
    gif.finish();
    return ReadGif(path);
}

// Noise fills LZW's table again and again (clear codes), text-mode sizes
// use a 16-colour table, a plain picture the smallest codes.
TEST_F(GifEncoderTest, EveryPictureDecodesToItsPixelsAndColours) {
    struct Case {
        const char* name;
        int width, height, colours;
    };
    for (const Case& c :
         {Case{"noise", 320, 200, 256}, Case{"text", 720, 400, 16}, Case{"two", 64, 8, 2}, Case{"one", 5, 3, 1}}) {
        std::vector<Picture> pictures;
        for (std::uint32_t n = 0; n < 3; ++n) pictures.push_back(Noise(c.width, c.height, c.colours, 7 + n * 1000));
        const GifFile gif = Write(file("a.gif"), pictures, 3);
        EXPECT_EQ(gif.width, c.width) << c.name;
        EXPECT_EQ(gif.height, c.height) << c.name;
        EXPECT_TRUE(gif.loops) << c.name;
        ASSERT_EQ(gif.pictures.size(), pictures.size()) << c.name;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(gif.pictures[i].shown, pictures[i].rgb()) << c.name << " picture " << i;
            // The table the image uses starts with the picture's own palette.
            const auto& table = gif.pictures[i].colours;
            ASSERT_GE(table.size(), pictures[i].colours.size()) << c.name;
            EXPECT_TRUE(std::equal(pictures[i].colours.begin(), pictures[i].colours.end(), table.begin())) << c.name;
            EXPECT_EQ(gif.pictures[i].localTable, i > 0) << c.name << ": every picture after the first has new colours";
        }
    }
}

// A fade: the same pixels under a new palette need a table of their own,
// the same palette again only the rectangle that changed.
TEST_F(GifEncoderTest, ANewPaletteGetsALocalTableAndAMoveOnlyItsRectangle) {
    Picture first = Noise(320, 200, 256, 1);
    Picture faded = first;
    for (std::uint32_t& c : faded.colours) c = (c >> 1) & 0x7F7F7Fu;
    Picture moved = faded;
    moved.indexes[static_cast<std::size_t>(50) * 320 + 10] ^= 1;
    moved.indexes[static_cast<std::size_t>(60) * 320 + 200] ^= 1;
    const GifFile gif = Write(file("fade.gif"), {first, faded, moved}, 3);
    ASSERT_EQ(gif.pictures.size(), 3u);
    EXPECT_FALSE(gif.pictures[0].localTable);
    EXPECT_TRUE(gif.pictures[1].localTable);
    EXPECT_EQ(gif.pictures[1].colours, faded.colours);
    EXPECT_EQ(gif.pictures[1].width * gif.pictures[1].height, 320 * 200);
    EXPECT_EQ(gif.pictures[2].colours, faded.colours);
    EXPECT_EQ(
        (std::vector<int>{gif.pictures[2].left, gif.pictures[2].top, gif.pictures[2].width, gif.pictures[2].height}),
        (std::vector<int>{10, 50, 191, 11}));
    EXPECT_EQ(gif.pictures[2].shown, moved.rgb());
}

// Delays in 1/100 s: each picture from its rounded start to the next one's,
// so they add up to the exact length; none under 2/100 s; a repeat only
// lengthens the picture before it.
TEST_F(GifEncoderTest, DelaysAddUpToTheRefreshAndRepeatsLengthenThePictureBefore) {
    struct Case {
        const char* name;
        std::vector<bool> repeats;  // per refresh
        std::vector<int> delays;
        int total;
    };
    const std::vector<Case> cases = {
        // 1.43 / 100 s a refresh: a new picture every refresh keeps one in two (or three).
        // The last one's 1/100 s becomes 2, one more than the exact length.
        {"every refresh new", std::vector<bool>(7, false), {3, 3, 3, 2}, 11},
        {"one then repeats", {false, true, true, true, true, true, true, true, true, true}, {14}, 14},
        {"the scroller's 35 Hz", {false, true, false, true, false, true, false, true}, {3, 3, 3, 2}, 11},
    };
    EXPECT_EQ(GifEncoder::StartCentiseconds(70), 100);  // 70 refreshes: 0.9988 s
    EXPECT_EQ(GifEncoder::StartCentiseconds(7), 10);
    EXPECT_EQ(GifEncoder::StartCentiseconds(8), 11);
    EXPECT_EQ(GifEncoder::StartCentiseconds(125875 * 5), 179600 * 5);
    for (const Case& c : cases) {
        std::vector<Picture> pictures;
        for (std::size_t n = 0; n < c.repeats.size(); ++n) {
            Picture p = c.repeats[n] ? pictures.back() : Noise(16, 8, 4, static_cast<std::uint32_t>(n));
            p.colours = Ramp(4, 0);
            p.repeat = c.repeats[n];
            pictures.push_back(p);
        }
        const GifFile gif = Write(file("t.gif"), pictures);
        std::vector<int> delays;
        for (const auto& p : gif.pictures) delays.push_back(p.delay);
        EXPECT_EQ(delays, c.delays) << c.name;
        EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), c.total) << c.name;
        // What shows last is the last picture given.
        EXPECT_EQ(gif.pictures.back().shown, pictures.back().rgb()) << c.name;
    }
}

}  // namespace
}  // namespace host
