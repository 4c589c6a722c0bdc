// Captures of the intro's first seconds: the same run gives the same bytes,
// a --from/--to range is exactly that part of the whole run, every refresh
// is a frame, a native frame holds the frame buffer's indexes and palette,
// and a short H.264 video has the VGA's rate and the 4:3 shape.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/audio_file_writer.h"
#include "host/testing/run_program.h"
#include "intro/intro.h"
#include "lib/png/png_image.h"
#include "lib/testing/scratch_directory.h"
#include "pc/mixer.h"
#include "pc/vga_timing.h"

namespace intro {
namespace {
namespace fs = std::filesystem;
using host::testing::CommandOutput;
using host::testing::RunProgram;

const host::ProgramInfo kIntro{"INTRO", &Run};

// The whole file as bytes, with no newline translation; a file that cannot be opened gives an
// empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// frames.tsv: time in ns -> file, in frame order.
std::vector<std::pair<long long, std::string>> FrameTable(const fs::path& directory) {
    std::vector<std::pair<long long, std::string>> rows;
    std::istringstream lines(ReadAll(directory / "frames.tsv"));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frame\ttime_ns\tmode\tfile");
    while (std::getline(lines, line)) {
        long long frame = 0, time = 0;
        char mode[8] = {}, file[32] = {};
        // The widths 7 and 31 leave room in mode and file for the terminating zero.
        EXPECT_EQ(std::sscanf(line.c_str(), "%lld\t%lld\t%7s\t%31s", &frame, &time, mode, file), 4) << line;
        // Frame numbers count from 0 without gaps, in a range capture too: the row about to be
        // added must carry the number of rows before it.
        EXPECT_EQ(frame, static_cast<long long>(rows.size()));
        rows.emplace_back(time, file);
    }
    return rows;
}

// The retraces that begin in [from, to).
std::vector<long long> RetracesIn(pc::Nanoseconds from, pc::Nanoseconds to) {
    std::vector<long long> times;
    // Relies on RetraceStart growing with n: the first start at or past `to` ends the search, and
    // one exactly at `to` is left out.
    for (std::uint64_t n = 0; pc::vga_timing::RetraceStart(n) < to; ++n) {
        if (pc::vga_timing::RetraceStart(n) >= from) times.push_back(pc::vga_timing::RetraceStart(n));
    }
    return times;
}

class IntroCaptureTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> Outputs(const std::string& run) const {
        return {"--frames",       In(run + "-frames"), "--capture-size", "native",  "--wav",
                In(run + ".wav"), "--opl-capture",     In(run + ".dro"), "--trace", In(run + ".trace")};
    }
    xp::testing::ScratchDirectory dir_{"xp_intro_capture"};
};

TEST_F(IntroCaptureTest, RunsAreByteForByteTheSameAndARangeIsPartOfTheWholeRun) {
    // A retrace in scene 1, and a native screenshot taken there.
    const pc::Nanoseconds chosen = pc::vga_timing::RetraceStart(150);
    char shotTime[32];
    // Nine decimals carry the time to the nanosecond, so the screenshot falls on the retrace
    // itself and can be matched with that retrace's frame.
    std::snprintf(shotTime, sizeof shotTime, "%.9f", static_cast<double>(chosen) / 1e9);
    for (const std::string run : {"a", "b"}) {
        std::vector<std::string> args = Outputs(run);
        args.insert(args.end(), {"--max-seconds", "3", "--screenshot", std::string(shotTime) + ":" + In(run + ".png")});
        const auto outcome = RunProgram(kIntro, args);
        // 124 is the status of a run cut off by --max-seconds; the runs that stop at --to below
        // end with 0.
        ASSERT_EQ(outcome.status, 124) << outcome.err;
    }
    for (const char* file : {".wav", ".dro", ".trace", ".png", "-frames/frames.tsv"}) {
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the contents of both files on a
        // mismatch.
        EXPECT_TRUE(ReadAll(In(std::string("a") + file)) == ReadAll(In(std::string("b") + file))) << file;
    }
    const auto table = FrameTable(In("a-frames"));
    // Every refresh of the run is a frame, at its retrace.
    std::vector<long long> times;
    for (const auto& row : table) times.push_back(row.first);
    EXPECT_EQ(times, RetracesIn(0, 3'000'000'000));
    for (const auto& row : table) {
        ASSERT_TRUE(ReadAll(In("a-frames/" + row.second)) == ReadAll(In("b-frames/" + row.second))) << row.second;
    }

    // The frame at the chosen retrace holds the screenshot's indexes and palette.
    std::size_t index = 0;
    while (index < table.size() && table[index].first != chosen) ++index;
    // A search that finds no frame at the chosen time leaves index at the table's size, and the
    // lookups below would run past its end.
    ASSERT_LT(index, table.size());
    const auto frame = xp::png::ReadIndexed(In("a-frames/" + table[index].second), 320, 200);
    const auto shot = xp::png::ReadIndexed(In("a.png"), 320, 200);
    EXPECT_EQ(frame.pixels, shot.pixels);
    EXPECT_EQ(frame.palette, shot.palette);
    ASSERT_EQ(frame.palette.size(), 256u);
    // More than 16 different indexes show that a real picture was on the screen, as two blank
    // images would also match.
    EXPECT_GT(std::set<std::uint8_t>(frame.pixels.begin(), frame.pixels.end()).size(), 16u);

    // 2 s to 3 s alone: the same samples, frames and register stream as that part of the whole run.
    const auto outcome = RunProgram(kIntro, [&] {
        std::vector<std::string> args = Outputs("range");
        args.insert(args.end(), {"--from", "2", "--to", "3"});
        return args;
    }());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string whole = ReadAll(In("a.wav")), part = ReadAll(In("range.wav"));
    const std::int64_t first = pc::Mixer::frameAt(2'000'000'000), end = pc::Mixer::frameAt(3'000'000'000);
    const std::size_t data = host::AudioFileWriter::kWavDataOffset;
    // Two bytes per sample frame, and the exact size also rules out extra samples after the range.
    ASSERT_EQ(part.size(), data + 2 * static_cast<std::size_t>(end - first));
    // The whole run's sound starts at time 0, so sample frame `first` lies 2 * first bytes after
    // the header.
    EXPECT_TRUE(part.substr(data) == whole.substr(data + 2 * first, 2 * (end - first)));
    const auto rangeTable = FrameTable(In("range-frames"));
    std::vector<long long> rangeTimes;
    for (const auto& row : rangeTable) rangeTimes.push_back(row.first);
    EXPECT_EQ(rangeTimes, RetracesIn(2'000'000'000, 3'000'000'000));
    // Both tables end at 3 s, so the range's frames are the last ones of the whole run. With 210
    // rows in one and 70 in the other, range frame 0 would be compared with frame 140. The files
    // are looked up through the tables because the numbering starts anew in the range.
    const std::size_t offset = table.size() - rangeTable.size();
    for (std::size_t i = 0; i < rangeTable.size(); ++i) {
        ASSERT_TRUE(ReadAll(In("range-frames/" + rangeTable[i].second)) ==
                    ReadAll(In("a-frames/" + table[offset + i].second)))
            << rangeTable[i].second;
    }
    // The trace of the range is the whole run's lines in it (key tests left
    // out: a fold of them that straddles 2 s starts anew in the range).
    const auto linesIn = [](const std::string& trace) {
        std::istringstream lines(trace);
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            // atoll reads the time at the start of the line and stops at the first other
            // character. The header line has no leading number, so it counts as time 0 and is
            // dropped by the test below.
            const long long time = std::atoll(line.c_str());
            if (line.find(" int 16 ") == std::string::npos && time >= 2'000'000'000 && time < 3'000'000'000) {
                kept += line + "\n";
            }
        }
        return kept;
    };
    const std::string rangeTrace = ReadAll(In("range.trace"));
    EXPECT_TRUE(rangeTrace.starts_with("xp-trace 1\n"));
    // Counts characters, not lines; it keeps two empty extracts from passing as equal.
    EXPECT_GT(linesIn(rangeTrace).size(), 1000u);
    EXPECT_EQ(linesIn(rangeTrace), linesIn(ReadAll(In("a.trace"))));
}

// PSNR of `lossy` (rgb24 frames of twice the size) against `lossless` (rgb24
// frames) with each pixel doubled, as the picture is shown.
double DoubledPsnr(const std::string& lossy, const std::string& lossless, int width, int height) {
    const std::size_t frame = static_cast<std::size_t>(width) * height * 3;
    if (lossless.empty() || lossless.size() % frame != 0 || lossy.size() != lossless.size() * 4) return 0;
    double squares = 0;
    for (std::size_t f = 0; f < lossless.size() / frame; ++f) {
        for (int y = 0; y < 2 * height; ++y) {
            for (int x = 0; x < 2 * width * 3; ++x) {
                const std::size_t source =
                    f * frame + static_cast<std::size_t>((y / 2) * width * 3 + (x / 6) * 3 + x % 3);
                const double d =
                    static_cast<unsigned char>(lossy[f * frame * 4 + static_cast<std::size_t>(y) * width * 6 + x]) -
                    static_cast<double>(static_cast<unsigned char>(lossless[source]));
                squares += d * d;
            }
        }
    }
    return 10 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(lossy.size())));
}

TEST_F(IntroCaptureTest, ShortMp4HasTheVgaRateTheDisplayShapeAndSoundAsLongAsItsPictures) {
    const auto outcome =
        RunProgram(kIntro, {"--from", "2", "--to", "3", "--video", In("clip.mp4"), "--capture-size", "native"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    int status = 0;
    const std::string probe = CommandOutput(
        "ffprobe -v error -show_entries stream=codec_name,width,height,display_aspect_ratio,r_frame_rate,"
        "sample_rate,nb_frames,duration -of default=noprint_wrappers=1 '" +
            In("clip.mp4") + "'",
        status);
    ASSERT_EQ(status, 0) << "ffprobe (Debian's ffmpeg) is needed by this test";
    std::map<std::string, std::vector<std::string>> fields;
    std::istringstream lines(probe);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)].push_back(line.substr(eq + 1));
    }
    EXPECT_EQ(fields["codec_name"], (std::vector<std::string>{"h264", "aac"}));
    // Each pixel doubled, so that 4:2:0 chroma keeps every pixel's colour.
    EXPECT_EQ(fields["width"], std::vector<std::string>{"640"});
    EXPECT_EQ(fields["height"], std::vector<std::string>{"400"});
    EXPECT_EQ(fields["display_aspect_ratio"], std::vector<std::string>{"4:3"});
    ASSERT_FALSE(fields["r_frame_rate"].empty());
    EXPECT_EQ(fields["r_frame_rate"][0], "125875/1796");
    ASSERT_EQ(fields["nb_frames"].size(), 2u);
    EXPECT_EQ(std::stoul(fields["nb_frames"][0]), RetracesIn(2'000'000'000, 3'000'000'000).size());
    ASSERT_EQ(fields["duration"].size(), 2u);
    EXPECT_NEAR(std::stod(fields["duration"][0]), std::stod(fields["duration"][1]), 1.0 / 70.086) << probe;
    EXPECT_NEAR(std::stod(fields["duration"][0]), 1.0, 1.0 / 70.086);

    // The colours kept: against the lossless frames of the same second, at least 40 dB.
    ASSERT_EQ(
        RunProgram(kIntro, {"--from", "2", "--to", "3", "--video", In("clip.mkv"), "--capture-size", "native"}).status,
        0);
    const std::string lossy =
        CommandOutput("ffmpeg -v error -i '" + In("clip.mp4") + "' -f rawvideo -pix_fmt rgb24 -", status);
    ASSERT_EQ(status, 0);
    const std::string lossless =
        CommandOutput("ffmpeg -v error -i '" + In("clip.mkv") + "' -f rawvideo -pix_fmt rgb24 -", status);
    ASSERT_EQ(status, 0);
    EXPECT_GE(DoubledPsnr(lossy, lossless, 320, 200), 40.0);
}

}  // namespace
}  // namespace intro
