// The showcase's palette videos against its native frames of the same run:
// a GIF keeps every picture's palette and pixels, the ZMBV .avi decodes to
// exactly the frames and its sound is the run's mix.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/gif_encoder.h"
#include "host/testing/gif_reader.h"
#include "host/testing/run_program.h"
#include "lib/png/png_image.h"
#include "pc/mixer.h"
#include "scroller/description.h"

namespace scroller {
namespace {
namespace fs = std::filesystem;
using host::testing::CommandOutput;
using host::testing::RunProgram;

// A file that cannot be opened reads as an empty string without an error, so a comparison of two
// such files would succeed.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `time` is on the run's clock, in the unit pc::Mixer::frameAt takes; `mode` is the BIOS mode as
// two hexadecimal digits of text, "03" or "13".
struct FrameRow {
    long long time = 0;
    std::string mode, file;
};

// The header line is read and dropped, and a row's position then serves the tests as the frame's
// index. A table that cannot be read gives no rows, which the size checks in both tests catch.
std::vector<FrameRow> FrameTable(const fs::path& directory) {
    std::vector<FrameRow> rows;
    std::istringstream lines(ReadAll(directory / "frames.tsv"));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        long long frame = 0;
        char mode[8] = {}, file[32] = {};
        FrameRow row;
        // The widths 7 and 31 leave room for the terminator in arrays of 8 and 32. ASSERT cannot
        // be used in a function that returns a value, so a malformed line fails the test but still
        // adds its row.
        EXPECT_EQ(std::sscanf(line.c_str(), "%lld\t%lld\t%7s\t%31s", &frame, &row.time, mode, file), 4) << line;
        row.mode = mode;
        row.file = file;
        rows.push_back(row);
    }
    return rows;
}

class ScrollerCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string In(const std::string& name) const { return (dir_ / name).string(); }

    // The process number keeps test processes that run at the same time out of each other's files.
    fs::path dir_ = fs::temp_directory_path() / ("xp_scroller_capture_" + std::to_string(::getpid()));
};

TEST_F(ScrollerCaptureTest, AGifShowsEveryPictureWithItsOwnPalette) {
    const auto outcome = RunProgram(Description(),
                                    {"--content", "showcase", "--from", "5", "--to", "8", "--video", In("a.gif"),
                                     "--frames", In("frames"), "--capture-size", "native"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto rows = FrameTable(In("frames"));
    ASSERT_GT(rows.size(), 200u);
    const host::testing::GifFile gif = host::testing::ReadGif(In("a.gif"));
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, 200);
    ASSERT_GT(gif.pictures.size(), 50u);
    // Each native frame n starts at StartCentiseconds(n); the GIF picture
    // showing then holds it, except a frame that a newer one replaced within
    // the shortest delay.
    std::size_t k = 0, checked = 0, localTables = 0;
    // The centisecond at which GIF picture k begins: the sum of the delays of the pictures before
    // it.
    std::int64_t start = 0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        // Moves on to the picture showing at t. With start 10 and delay 3, t = 12 stays on picture
        // k, while t = 13 goes to the next, which begins at 13. The last picture holds for all
        // later frames.
        const std::int64_t t = host::GifEncoder::StartCentiseconds(n);
        while (k + 1 < gif.pictures.size() && t >= start + gif.pictures[k].delay) start += gif.pictures[k++].delay;
        // A frame counts as replaced only if the next one begins within the shortest delay of this
        // picture's start and differs from it. The files are compared last, so they are read only
        // when the times allow a replacement.
        const bool replaced = n + 1 < rows.size() &&
            host::GifEncoder::StartCentiseconds(n + 1) < start + host::GifEncoder::kShortestDelay &&
            ReadAll(In("frames/" + rows[n].file)) != ReadAll(In("frames/" + rows[n + 1].file));
        if (t < start + host::GifEncoder::kShortestDelay && replaced) continue;
        const auto frame = xp::png::ReadIndexed(In("frames/" + rows[n].file), 320, 200);
        const host::testing::GifPicture& picture = gif.pictures[k];
        ASSERT_EQ(picture.colours.size(), 256u);
        for (std::size_t i = 0; i < 256; ++i) {
            const xp::png::Rgb c = frame.palette[i];
            ASSERT_EQ(picture.colours[i], (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b)
                << "frame " << n << ", GIF picture " << k << ", colour " << i;
        }
        for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
            // Compares colours, not indices: two palette entries of the same colour are
            // interchangeable here.
            ASSERT_EQ(picture.shown[i], picture.colours[frame.pixels[i]]) << "frame " << n << ", pixel " << i;
        }
        ++checked;
    }
    for (const auto& picture : gif.pictures) localTables += picture.localTable ? 1 : 0;
    // Guards against a loop that skips nearly everything: of 210 frames, more than 126 must have
    // been compared.
    EXPECT_GT(checked, rows.size() * 3 / 5) << "at most one in three is replaced";
    EXPECT_GT(localTables, 10u) << "the showcase's colour cycling changes the palette";
    std::int64_t total = 0;
    for (const auto& picture : gif.pictures) total += picture.delay;
    // The delays are whole centiseconds, so their rounding must not add up over the run: the sum
    // may differ from the end of the last frame by one at most.
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(host::GifEncoder::StartCentiseconds(rows.size())), 1.0);
}

// From power-on: the DOS prompt in text mode, then mode 13h, each in a file
// of its own size; together the frames of --frames and the sound of --wav.
TEST_F(ScrollerCaptureTest, AZmbvAviHoldsExactlyTheFramesAndTheMix) {
    const auto outcome = RunProgram(Description(),
                                    {"--content", "showcase", "--to", "1.5", "--video", In("a.avi"), "--frames",
                                     In("frames"), "--capture-size", "native", "--wav", In("a.wav")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto rows = FrameTable(In("frames"));
    std::size_t textFrames = 0;
    while (textFrames < rows.size() && rows[textFrames].mode == "03") ++textFrames;
    ASSERT_GT(textFrames, 0u);
    ASSERT_LT(textFrames, rows.size());
    // The mode changes just once, so two video files are enough: one before row textFrames and one
    // from it on.
    for (std::size_t n = textFrames; n < rows.size(); ++n) ASSERT_EQ(rows[n].mode, "13") << n;

    int status = 0;
    // `first` and `count` select the part's rows in the frame table; `size` is width and height in
    // the form ffprobe prints them.
    struct Part {
        std::string video;
        std::size_t first, count;
        const char* size;
    };
    std::string sound;
    for (const Part& part :
         {Part{"a.avi", 0, textFrames, "720,400"}, Part{"a-2.avi", textFrames, rows.size() - textFrames, "320,200"}}) {
        const std::string probe = CommandOutput(
            "ffprobe -v error -select_streams v -show_entries stream=codec_name,width,height "
            "-of csv=p=0 '" +
                In(part.video) + "'",
            status);
        ASSERT_EQ(status, 0) << "ffprobe (Debian's ffmpeg) is needed by this test";
        EXPECT_EQ(probe, std::string("zmbv,") + part.size + "\n");
        const std::string decoded =
            CommandOutput("ffmpeg -v error -i '" + In(part.video) + "' -f rawvideo -pix_fmt rgb24 -", status);
        ASSERT_EQ(status, 0);
        // The PNG files are numbered by frame index, so the second part starts at textFrames. The
        // count stops the first part before the mode 13h pictures, which have another size.
        const std::string frames =
            CommandOutput("ffmpeg -v error -start_number " + std::to_string(part.first) + " -i '" + In("frames") +
                              "/%06d.png' -frames:v " + std::to_string(part.count) + " -f rawvideo -pix_fmt rgb24 -",
                          status);
        ASSERT_EQ(status, 0);
        // Two empty outputs would be equal, so the comparison below needs at least one picture.
        ASSERT_FALSE(frames.empty());
        // EXPECT_TRUE on the comparison keeps megabytes of raw pixels out of a failure message;
        // only the sizes are printed.
        EXPECT_TRUE(decoded == frames) << part.video << ": " << decoded.size() << " bytes decoded, " << frames.size()
                                       << " in the frames";
        sound += CommandOutput("ffmpeg -v error -i '" + In(part.video) + "' -f s16le -", status);
        ASSERT_EQ(status, 0);
    }
    // The mix from the first frame's sample on, split between the files at the second's first frame.
    const std::string wav = ReadAll(In("a.wav"));
    // The search starts after the 12 bytes of the RIFF header. From the "data" tag, 8 bytes (the
    // tag and its length) lead to the first sample.
    const std::size_t data = wav.find("data", 12);
    ASSERT_NE(data, std::string::npos);
    // A sample index; each sample takes two bytes, hence 2 * first below.
    const std::size_t first = static_cast<std::size_t>(pc::Mixer::frameAt(rows[0].time));
    ASSERT_GT(wav.size(), data + 8 + 2 * first);
    const std::string expected = wav.substr(data + 8 + 2 * first);
    // At least 99,432 bytes, so that a nearly empty sound track cannot pass by matching an equally
    // short mix.
    ASSERT_GT(sound.size(), 2u * 49716u);
    EXPECT_TRUE(sound == expected) << sound.size() << " bytes of sound, " << expected.size() << " expected";
}

}  // namespace
}  // namespace scroller
