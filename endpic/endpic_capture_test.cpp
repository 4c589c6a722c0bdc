// What the captures record of the end screen: the machine trace against its
// golden file, and a video through the mode change against screenshots.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "endpic/end_screen.h"
#include "host/testing/run_program.h"
#include "lib/testing/scratch_directory.h"
#include "pc/vga_timing.h"

namespace endpic {
namespace {
namespace fs = std::filesystem;
using host::testing::CommandOutput;
using host::testing::RunProgram;

const host::ProgramInfo kEndpic{"ENDPIC", &Run};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class EndpicCaptureTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    xp::testing::ScratchDirectory dir_{"xp_endpic_capture"};
};

// The trace of a run whose key comes at 0.3 s, line for line as kept in
// testdata; the order of what it shows is checked here too, so that a new
// golden file cannot hide a wrong order.
TEST_F(EndpicCaptureTest, TraceMatchesItsGoldenFile) {
    const auto outcome = RunProgram(kEndpic, {"--keys", "0.3:space", "--trace", In("trace.txt")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string trace = ReadAll(In("trace.txt"));
    EXPECT_EQ(trace, ReadAll(ENDPIC_TESTDATA "/trace_key_at_0.3s.txt"));

    std::istringstream lines(trace);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "xp-trace 1");
    // mode 13h, a black DAC block, the picture drawn with no port touched
    // but the timer's EOI, the picture's DAC block, mode 3, the console.
    enum Step { BeforeMode13, ModeSet, BlackBlock, Drawing, PictureBlock, Shown, Text } step = BeforeMode13;
    int dacWrites = 0, consoleWrites = 0;
    while (std::getline(lines, line)) {
        const std::string what = line.substr(line.find(' ') + 1);
        if (what == "mode 13") {
            EXPECT_EQ(step, BeforeMode13);
            step = ModeSet;
        } else if (what == "int 10 ax=1012 bx=0000 cx=0100") {
            EXPECT_TRUE(step == ModeSet || step == Drawing) << line;
            step = step == ModeSet ? BlackBlock : PictureBlock;
            dacWrites = 0;
        } else if (what.starts_with("out 03C9")) {
            EXPECT_TRUE(step == BlackBlock || step == PictureBlock) << line;
            if (step == BlackBlock) {
                EXPECT_EQ(what, "out 03C9 00");
            }
            if (++dacWrites == 768) step = step == BlackBlock ? Drawing : Shown;
        } else if (what == "out 03C8 00") {
            EXPECT_TRUE(step == BlackBlock || step == PictureBlock) << line;
        } else if (what == "mode 03") {
            EXPECT_EQ(step, Shown);
            step = Text;
        } else if (what.starts_with("crt write")) {
            EXPECT_EQ(step, Text) << line;
            ++consoleWrites;
        } else if (what.starts_with("out ")) {
            // Besides the DAC only the BIOS's interrupt handlers touch ports:
            // the EOI, and the keyboard's acknowledge at 61h.
            EXPECT_TRUE(what == "out 0020 20" || what.starts_with("out 0061")) << line;
        }
    }
    EXPECT_EQ(step, Text);
    EXPECT_EQ(consoleWrites, 3 + 2 * 24);  // the credit line three times, "A" and " " per sweep step
}

// A lossless video through the mode change: its frames are the screenshots
// at their retraces, in mode 13h and in text mode, its rate the VGA's and its
// sound as long as its pictures.
TEST_F(EndpicCaptureTest, VideoFramesAreTheScreenshotsAtTheirRetraces) {
    // Retrace 20 shows the picture; retrace 45 the credit line in text mode.
    char graphics[64], text[64];
    std::snprintf(graphics, sizeof graphics, "%.9f", static_cast<double>(pc::vga_timing::RetraceStart(20)) / 1e9);
    std::snprintf(text, sizeof text, "%.9f", static_cast<double>(pc::vga_timing::RetraceStart(45)) / 1e9);
    const auto outcome =
        RunProgram(kEndpic,
                   {"--keys", "0.3:space", "--video", In("end.mkv"), "--screenshot",
                    std::string(graphics) + ":" + In("g.png"), "--screenshot", std::string(text) + ":" + In("t.png")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    int status = 0;
    const std::string probe = CommandOutput(
        "ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames,"
        "sample_rate -of default=noprint_wrappers=1 '" +
            In("end.mkv") + "'",
        status);
    ASSERT_EQ(status, 0) << "ffprobe (Debian's ffmpeg) is needed by this test";
    EXPECT_NE(probe.find("codec_name=ffv1\nwidth=1280\nheight=960\nr_frame_rate=23549/336"), std::string::npos)
        << probe;
    EXPECT_NE(probe.find("codec_name=flac\nsample_rate=49716"), std::string::npos) << probe;

    // Video and audio end within one frame of each other.
    const std::string ends = CommandOutput(
        "ffprobe -v error -show_entries packet=stream_index,pts_time,duration_time "
        "-of csv=p=0 '" +
            In("end.mkv") + "'",
        status);
    double end[2] = {0, 0};
    std::istringstream packets(ends);
    for (std::string row; std::getline(packets, row);) {
        int stream = 0;
        double pts = 0, duration = 0;
        if (std::sscanf(row.c_str(), "%d,%lf,%lf", &stream, &pts, &duration) == 3 && stream >= 0 && stream < 2) {
            end[stream] = std::max(end[stream], pts + duration);
        }
    }
    EXPECT_GT(end[0], 0.7);  // the run lasts 0.77 s
    EXPECT_NEAR(end[0], end[1], 1.0 / 70.086) << ends.substr(0, 200);

    for (const auto& [frame, shot] : {std::pair{20, "g.png"}, std::pair{45, "t.png"}}) {
        const std::string raw = CommandOutput("ffmpeg -v error -i '" + In("end.mkv") + "' -vf 'select=eq(n\\," +
                                                  std::to_string(frame) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -",
                                              status);
        ASSERT_EQ(status, 0);
        const std::string expected =
            CommandOutput("ffmpeg -v error -i '" + In(shot) + "' -f rawvideo -pix_fmt rgb24 -", status);
        ASSERT_EQ(raw.size(), 1280u * 960u * 3u) << "frame " << frame;
        EXPECT_TRUE(raw == expected) << "frame " << frame << " differs from " << shot;
    }
}

}  // namespace
}  // namespace endpic
