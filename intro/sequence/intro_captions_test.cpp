// The intro's captions: the scroll line's words as they enter and leave the
// screen, in the order of the scroll text, each change at a display frame
// that shows a new picture of the strip; the command line's file holds the
// same cues.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/capture/caption_writer.h"
#include "host/run/session.h"
#include "host/testing/run_program.h"
#include "intro/data/visual_data.h"
#include "intro/intro.h"
#include "intro/sequence/scene_table.h"

namespace intro {
namespace {

const host::ProgramInfo kIntro{.dosName = "INTRO", .run = &Run, .runTellingWords = &RunTellingWords};

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if ((c >= 'a' && c <= 'z') || c == '-') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

std::vector<std::string> SectionWords(const Scene& scene) {
    const auto bytes = data::ScrollTextBytes.subspan(scene.sectionStart, scene.sectionLength);
    return Words(std::string(bytes.begin(), bytes.end()));
}

// The strip's pixels (rows 148-199) at each display frame, by the frame's time.
class StripFrames final : public pc::RetraceListener {
public:
    explicit StripFrames(pc::Machine& machine) : machine_(machine) {}
    void onRetrace() override {
        machine_.vga().render(frame_);
        if (frame_.width != 320) return;
        const auto first = frame_.pixels.begin() + 148 * 320;
        strips_[machine_.now()] = std::vector<std::uint32_t>(first, first + 52 * 320);
        const auto dac = machine_.vga().dac();
        brightest_[machine_.now()] = *std::max_element(dac.begin(), dac.end());
    }
    std::map<pc::Nanoseconds, std::vector<std::uint32_t>> strips_;
    std::map<pc::Nanoseconds, std::uint8_t> brightest_;  // the palette's brightest component

private:
    pc::Machine& machine_;
    pc::RgbFrame frame_;
};

TEST(IntroCaptions, TheScrollLinesWordsInOrderAtTheFramesThatShowThem) {
    host::CaptionWriter captions("unused.vtt", host::CaptureRange{});
    host::SessionOptions options;
    options.keys = {{70.0, 0x01}};
    options.shownWords = &captions;
    host::Session session(kIntro, options);
    captions.attach(session.machine());
    StripFrames strips(session.machine());
    const pc::Attachment captionRetraces = session.machine().vga().attachRetraceListener(captions);
    const pc::Attachment stripsRetraces = session.machine().vga().attachRetraceListener(strips);
    const host::SessionResult result = session.run();
    ASSERT_EQ(result.end, host::SessionEnd::Exited);
    const std::vector<host::Cue> cues = captions.cues();

    // The words as they come in at the right: each cue is the one before
    // less words gone at the left and with new ones at the right.
    const std::vector<std::string> scene1 = SectionWords(kScene1), scene2 = SectionWords(kScene2);
    std::vector<std::string> entered, previous;
    std::vector<std::size_t> sceneTwoStarts;
    for (const host::Cue& cue : cues) {
        if (cue.row >= 0) continue;
        const std::vector<std::string> now = Words(cue.text);
        ASSERT_FALSE(now.empty());
        std::size_t kept = std::min(previous.size(), now.size());
        while (
            kept > 0 &&
            !std::equal(now.begin(), now.begin() + static_cast<long>(kept), previous.end() - static_cast<long>(kept))) {
            --kept;
        }
        if (kept == 0 && !previous.empty()) sceneTwoStarts.push_back(entered.size());
        entered.insert(entered.end(), now.begin() + static_cast<long>(kept), now.end());
        previous = now;

        // A change of words is within one frame of a new picture of the
        // strip (a copy to the screen that a retrace cut shows in two
        // frames), or the frame of a fade-in that makes the words bright
        // enough to read. A word that comes in at the right behind an
        // overlay's opaque part changes the picture only when it comes out:
        // within the 4 frames (16 pixels) after.
        const auto at = strips.strips_.find(cue.start);
        ASSERT_NE(at, strips.strips_.end()) << cue.text << " starts at " << cue.start << ", not at a frame";
        ASSERT_GE(std::distance(strips.strips_.begin(), at), 2);
        const auto before = std::prev(at);
        const auto level = strips.brightest_.find(cue.start);
        const bool fadedIn = level->second >= host::CaptionWriter::kReadableLevel &&
            std::prev(level)->second < host::CaptionWriter::kReadableLevel;
        bool changed = before->second != std::prev(before)->second;
        for (auto f = at; f != strips.strips_.end() && std::distance(at, f) <= 4 && !changed; ++f) {
            changed = f->second != std::prev(f)->second;
        }
        EXPECT_TRUE(fadedIn || changed) << cue.text << " starts at " << cue.start << ", far from a change of the strip";
    }
    ASSERT_EQ(sceneTwoStarts.size(), 1u) << "one break in the words: the second scene's text";
    const std::size_t split = sceneTwoStarts.front();
    ASSERT_GE(split, scene1.size()) << "the first scene's text passes once whole";
    for (std::size_t i = 0; i < split; ++i) EXPECT_EQ(entered[i], scene1[i % scene1.size()]) << "word " << i;
    ASSERT_GT(entered.size() - split, 5u);
    for (std::size_t i = split; i < entered.size(); ++i) EXPECT_EQ(entered[i], scene2[(i - split) % scene2.size()]);

    // Before the picture: the DOS prompt with the program's name, as a line of text.
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.front().text, "C:\\>INTRO");
    EXPECT_EQ(cues.front().row, 0);

    // The command line writes these cues.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("xp-intro-captions-" + std::to_string(getpid()) + ".vtt");
    const auto run = host::testing::RunProgram(kIntro, {"--keys", "70:esc", "--captions", file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), host::CaptionWriter::WebVtt(cues, 0));
    std::filesystem::remove(file);
}

// "HH:MM:SS,mmm --> HH:MM:SS,mmm" lines and the text under them, of SRT
// text (ffmpeg's export of a subtitle stream; mov_text's styling taken off).
struct SrtCue {
    long long startMs = 0, endMs = 0;
    std::string text;
};
std::vector<SrtCue> ParseSrt(const std::string& srt) {
    std::vector<SrtCue> cues;
    std::istringstream lines(srt);
    std::string line;
    while (std::getline(lines, line)) {
        int h1 = 0, m1 = 0, s1 = 0, ms1 = 0, h2 = 0, m2 = 0, s2 = 0, ms2 = 0;
        if (std::sscanf(line.c_str(), "%d:%d:%d,%d --> %d:%d:%d,%d", &h1, &m1, &s1, &ms1, &h2, &m2, &s2, &ms2) != 8)
            continue;
        SrtCue cue{((h1 * 60LL + m1) * 60 + s1) * 1000 + ms1, ((h2 * 60LL + m2) * 60 + s2) * 1000 + ms2, ""};
        std::getline(lines, cue.text);
        for (std::size_t open; (open = cue.text.find('<')) != std::string::npos;) {
            cue.text.erase(open, cue.text.find('>', open) - open + 1);
        }
        cues.push_back(cue);
    }
    return cues;
}

TEST(IntroCaptions, VideosCarryTheSameCuesAsASubtitleStream) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("xp-intro-subtitles-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const std::string name : {"run.mkv", "run.mp4"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path video = dir / name, vtt = dir / "run.vtt";
        const auto run = host::testing::RunProgram(
            kIntro, {"--to", "8", "--captions", vtt.string(), "--video", video.string(), "--capture-size", "native"});
        ASSERT_EQ(run.status, 0) << run.err;
        int status = 0;
        const std::string codec = host::testing::CommandOutput(
            "ffprobe -v error -select_streams s -show_entries stream=codec_name -of csv=p=0 '" + video.string() + "'",
            status);
        ASSERT_EQ(status, 0) << "ffprobe (Debian's ffmpeg) is needed by this test";
        EXPECT_EQ(codec, name.ends_with(".mkv") ? "subrip\n" : "mov_text\n");
        const std::vector<SrtCue> stream = ParseSrt(
            host::testing::CommandOutput("ffmpeg -v error -i '" + video.string() + "' -map 0:s:0 -f srt -", status));
        ASSERT_EQ(status, 0);

        // The file's cues: from --from (0); the stream's: from the first frame, which the first cue starts at.
        std::vector<SrtCue> file;
        std::istringstream text([&] {
            std::ifstream in(vtt);
            std::ostringstream all;
            all << in.rdbuf();
            return all.str();
        }());
        for (std::string line; std::getline(text, line);) {
            int h1 = 0, m1 = 0, s1 = 0, ms1 = 0, h2 = 0, m2 = 0, s2 = 0, ms2 = 0;
            if (std::sscanf(line.c_str(), "%d:%d:%d.%d --> %d:%d:%d.%d", &h1, &m1, &s1, &ms1, &h2, &m2, &s2, &ms2) != 8)
                continue;
            SrtCue cue{((h1 * 60LL + m1) * 60 + s1) * 1000 + ms1, ((h2 * 60LL + m2) * 60 + s2) * 1000 + ms2, ""};
            std::getline(text, cue.text);
            if (cue.text == "C:\\&gt;INTRO") cue.text = "C:\\>INTRO";
            file.push_back(cue);
        }
        ASSERT_GT(file.size(), 5u);
        ASSERT_EQ(stream.size(), file.size());
        const long long firstFrame = file.front().startMs;
        for (std::size_t i = 0; i < file.size(); ++i) {
            EXPECT_EQ(stream[i].text, file[i].text) << i;
            EXPECT_LE(std::llabs(stream[i].startMs - (file[i].startMs - firstFrame)), 1) << file[i].text;
            EXPECT_LE(std::llabs(stream[i].endMs - (file[i].endMs - firstFrame)), 1) << file[i].text;
        }
    }
    std::filesystem::remove_all(dir);
}

// An .avi or .gif has no subtitle stream: the run writes its video and the
// captions file as without the other.
TEST(IntroCaptions, PaletteVideosLeaveTheCuesToTheCaptionsFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("xp-intro-palette-captions-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto alone = host::testing::RunProgram(kIntro, {"--to", "3", "--captions", (dir / "alone.vtt").string()});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    for (const std::string name : {"run.avi", "run.gif"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path video = dir / name, vtt = dir / (name + ".vtt");
        const auto run =
            host::testing::RunProgram(kIntro, {"--to", "3", "--captions", vtt.string(), "--video", video.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read(vtt), read(dir / "alone.vtt"));
        int status = 0;
        const std::string streams = host::testing::CommandOutput(
            "ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + video.string() + "'", status);
        ASSERT_EQ(status, 0) << "ffprobe (Debian's ffmpeg) is needed by this test";
        EXPECT_NE(streams.find("video"), std::string::npos) << streams;
        EXPECT_EQ(streams.find("subtitle"), std::string::npos) << streams;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace intro
