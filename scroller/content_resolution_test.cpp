// `--content` as the installed program takes it: a directory of sources run
// directly, compiled with the tool's checks, and the directories it refuses.
#include "scroller/content_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/main/program_main.h"
#include "host/run/session.h"
#include "lib/testing/scratch_directory.h"
#include "pc/machine.h"
#include "pc/mixer.h"
#include "scroller/data/content_sets.h"
#include "scroller/studio_program.h"
#include "scroller/studio_test_support.h"
#include "tools/scroller/scroller_tool.h"

namespace scroller {
namespace {

using testing::Studio;
using xp::testing::ScratchDirectory;

namespace fs = std::filesystem;

struct Outcome {
    int status = 0;
    std::string err;
};

// Runs the program's real entry point in this process, with "scroller" put in as argv[0]. The
// pointers in argv point into the strings of `args`, so `args` must not grow or be reordered once
// argv has been filled. Standard error is captured around the call, so that refusals can be
// compared as text.
Outcome RunMain(std::vector<std::string> args) {
    args.insert(args.begin(), "scroller");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    const int status = host::ProgramMain(static_cast<int>(argv.size()), argv.data(), ScrollerStudioDescription());
    return {status, ::testing::internal::GetCapturedStderr()};
}

// Counts samples louder than 1000 either way, so that silence and low-level residue count as
// nothing. One value is taken per frame.
class LoudSamples final : public pc::AudioSink {
public:
    void consume(const std::int16_t* samples, std::size_t frames) override {
        count += static_cast<std::size_t>(
            std::count_if(samples, samples + frames, [](std::int16_t s) { return s > 1000 || s < -1000; }));
    }
    std::size_t count = 0;
};

// The strip's rows of the screen (the strip stays at rows 80-113) at `seconds`.
struct Seen {
    std::vector<std::uint8_t> strip;
    std::size_t loudSamples = 0;
};
// Only the `run` function comes from the caller; the rest of the program info is that of a plain
// Studio(). The session lasts half a second longer than `seconds`, so that the snapshot falls
// inside the run. Both results are complete only once session.run() has returned.
Seen RunFor(const host::ProgramRun& run, double seconds) {
    host::ProgramInfo program = Studio();
    program.run = run;
    LoudSamples audio;
    Seen seen;
    host::Session session(program, {.maxSeconds = seconds + 0.5, .audio = &audio});
    session.at(seconds, [&](pc::Machine& m) {
        const auto memory = m.vga().memory();
        // One byte per pixel, 320 to a row: bytes 25,600 up to 36,480 are rows 80 to 113, which
        // makes 10,880 bytes.
        seen.strip.assign(memory.begin() + 80 * 320, memory.begin() + 114 * 320);
    });
    session.run();
    seen.loudSamples = audio.count;
    return seen;
}

TEST(SourceDirectories, TheShowcaseSourcesCompileInMemoryToTheCompiledInShowcase) {
    const ResolvedContent resolved = ResolveContent(SCROLLER_SHOWCASE_SOURCES);
    const Content& showcase = ShowcaseContent();
    EXPECT_EQ(resolved.content.config, showcase.config);
    EXPECT_EQ(resolved.content.script, showcase.script);
    EXPECT_EQ(resolved.content.tune, showcase.tune);
    EXPECT_EQ(resolved.content.fonts, showcase.fonts);
    EXPECT_EQ(resolved.content.picture, showcase.picture);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(resolved.warnings.empty()) << resolved.warnings.front();
}

// The built-in set, whose script is just "[END]" and which has no tune, serves as the control: the
// strip must differ from its strip, and all loud samples must come from the tune written here.
TEST(SourceDirectories, AScriptAndATuneOfOnesOwnShowTheTextAndPlayTheTune) {
    const ScratchDirectory dir;
    dir.write("script.txt", "[Tc 15][Ts 1][M 1]HELLO WORLD [END]\n");
    dir.write("tune.txt", "tempo 120\nA4:1 C5:1 r:1\n");
    const Seen own = RunFor(Studio({{"content", dir.path().string()}}).run, 8.0);
    const Seen builtin = RunFor(Studio({{"content", std::string("builtin")}}).run, 8.0);
    // The strip bytes are palette indices, so counting the value 15 finds the pixels drawn in the
    // colour that [Tc 15] selects.
    EXPECT_GT(std::count(own.strip.begin(), own.strip.end(), 15), 100) << "text in colour 15 on the strip";
    EXPECT_NE(own.strip, builtin.strip);
    EXPECT_GT(own.loudSamples, 49716u) << "over a second of tone";
    EXPECT_EQ(builtin.loudSamples, 0u);
}

// A message on the error stream fails the test but does not stop it. The status is handed back so
// that the caller can ASSERT on it before using the directory that the tool should have written.
// `args` must not be empty, since args[0] labels the failure.
int Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = xp::scroller_tool::RunScrollerTool(args, out, err);
    EXPECT_EQ(err.str(), "") << args[0];
    return status;
}

// Takes the tool's `init` output through the same path as a user's directory: first resolved,
// which must give no warnings, then run for eight seconds beside the silent built-in set.
TEST(SourceDirectories, TheStarterSetShowsItsTextAndPlaysItsTune) {
    const ScratchDirectory dir;
    ASSERT_EQ(Tool({"init", (dir.path() / "mine").string()}), 0);
    const ResolvedContent resolved = ResolveContent((dir.path() / "mine").string());
    EXPECT_TRUE(resolved.warnings.empty()) << resolved.warnings.front();
    EXPECT_EQ(resolved.labels.size(), 3u);
    const Seen starter = RunFor(Studio({{"content", (dir.path() / "mine").string()}}).run, 8.0);
    const Seen builtin = RunFor(Studio({{"content", std::string("builtin")}}).run, 8.0);
    // The text is in palette entries 200-255, which the picture leaves to it.
    EXPECT_GT(std::count_if(starter.strip.begin(), starter.strip.end(), [](std::uint8_t c) { return c >= 200; }), 500);
    // 3 x 49,716 is 149,148 loud samples, about three seconds' worth out of the eight and a half
    // that are run.
    EXPECT_GT(starter.loudSamples, 3u * 49716u) << "the tune plays";
    EXPECT_EQ(builtin.loudSamples, 0u);
}

// A round trip: a compiled-in set is written out as sources, compiled again from that directory
// and compared block by block with the set it came from. A change to either the exporter or the
// compiler that the other does not follow shows up here.
TEST(SourceDirectories, AnExportedShowcaseRunsAsTheCompiledInOne) {
    const ScratchDirectory dir;
    ASSERT_EQ(Tool({"export", "showcase", (dir.path() / "show").string()}), 0);
    const ResolvedContent resolved = ResolveContent((dir.path() / "show").string());
    const Content& showcase = ShowcaseContent();
    EXPECT_EQ(resolved.content.config, showcase.config);
    EXPECT_EQ(resolved.content.script, showcase.script);
    EXPECT_EQ(resolved.content.tune, showcase.tune);
    EXPECT_EQ(resolved.content.fonts, showcase.fonts);
    EXPECT_EQ(resolved.content.palette, showcase.palette);
    EXPECT_EQ(resolved.content.picture, showcase.picture);
    // The built-in set goes into a directory of its own, so that no file of the showcase export
    // can be picked up with it.
    ASSERT_EQ(Tool({"export", "builtin", (dir.path() / "plain").string()}), 0);
    const ResolvedContent plain = ResolveContent((dir.path() / "plain").string());
    EXPECT_EQ(plain.content.picture, BuiltinContent().picture);
    EXPECT_EQ(plain.content.script, BuiltinContent().script);
}

// Leaving out `content` must mean the same as naming the showcase. The strips are compared byte
// for byte after 30 seconds, so this also needs two runs of the same content to keep identical
// timing.
TEST(SourceDirectories, ThePlainProgramShowsTheShowcaseWithItsTune) {
    const Seen plain = RunFor(Studio().run, 30.0);
    const Seen showcase = RunFor(Studio({{"content", std::string("showcase")}}).run, 30.0);
    EXPECT_EQ(plain.strip, showcase.strip);
    EXPECT_GT(plain.loudSamples, 5u * 49716u);
}

// The text screen's characters (every other byte of the text page at B8000h).
std::string TextScreen(pc::Machine& m) {
    std::string text;
    // 80 x 25 gives 2,000 cells; the attribute byte after each character is skipped. Rows are
    // joined without a line break, so a search can match across the end of a row.
    for (std::uint32_t i = 0; i < 80 * 25; ++i) text += static_cast<char>(m.read8(0xB8000 + 2 * i));
    return text;
}

// The disk session belongs on the screen when the showcase runs, whether by default or by name,
// and must be absent for the built-in set. `staged` says which is expected.
TEST(SourceDirectories, TheShowcaseOnItsOwnTakesDownAFullScreenOfItsDisksSession) {
    const struct {
        host::ProgramRun run;
        bool staged;
    } cases[] = {{Studio().run, true},
                 {Studio({{"content", std::string("showcase")}}).run, true},
                 {Studio({{"content", std::string("builtin")}}).run, false}};
    for (const auto& c : cases) {
        host::ProgramInfo program = Studio();
        program.run = c.run;
        // During the slide the characters stay in the text page; their shapes go.
        std::string before;
        host::Session session(program, {.maxSeconds = 1});
        // The page is copied at 0.4 seconds because later in the run the text screen has given way
        // to the picture.
        session.at(0.4, [&](pc::Machine& m) { before = TextScreen(m); });
        session.run();
        // Blanks and zero bytes are both left out, since either may fill an unused cell.
        const std::size_t printed = static_cast<std::size_t>(
            std::count_if(before.begin(), before.end(), [](char ch) { return ch != ' ' && ch != 0; }));
        if (c.staged) {
            EXPECT_NE(before.find("C:\\SNOWDRIFT>SCROLLER"), std::string::npos) << before;
            EXPECT_GT(printed, 450u) << "a full screen of text";
        } else {
            EXPECT_EQ(before.find("SNOWDRIFT"), std::string::npos);
        }
    }
}

TEST(SourceDirectories, EveryFaultOfEverySourceIsReportedAndNothingRuns) {
    const ScratchDirectory dir;
    dir.write("script.txt", "bad \\q escape[END]\n");
    dir.write("tune.txt", "tempo 120\nH4:1\n");
    dir.write("config.txt", "entry_effect = 11\n");
    const Outcome r = RunMain({"--headless", "--content", dir.path().string(), "--max-seconds", "5"});
    EXPECT_EQ(r.status, 2);
    for (const char* file : {"script.txt:1:", "tune.txt:2:", "config.txt:1:"}) {
        // Joining the directory with "script.txt:1:" gives the full path with the line number
        // attached, just as the message begins.
        EXPECT_NE(r.err.find((dir.path() / file).string()), std::string::npos) << file << "\n" << r.err;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
    std::size_t lineStart = 0;
    while (lineStart < r.err.size()) {
        // "scroller: " is ten characters long, and each line must start with it, not just the
        // first.
        EXPECT_EQ(r.err.compare(lineStart, 10, "scroller: "), 0) << r.err;
        lineStart = r.err.find('\n', lineStart) + 1;
    }
}

// The second directory is not empty, but neither an unrelated file nor a `fonts` directory without
// a sheet makes it a content set.
TEST(SourceDirectories, ADirectoryHoldingNeitherSourcesNorBlocksIsRefusedSayingWhatWasExpected) {
    const ScratchDirectory empty;
    const ScratchDirectory unrelated;
    unrelated.write("notes.md", "my set\n");
    fs::create_directories(unrelated.path() / "fonts");  // but no sheet in it
    for (const fs::path& dir : {empty.path(), unrelated.path()}) {
        const Outcome r = RunMain({"--headless", "--content", dir.string(), "--max-seconds", "5"});
        EXPECT_EQ(r.status, 2);
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
        // The text stops after the first file name, which leaves the rest of the list free to
        // change.
        EXPECT_EQ(
            r.err.rfind("scroller: " + dir.string() + ": holds no content set: expected its sources (config.txt,", 0),
            0u)
            << r.err;
        EXPECT_NE(r.err.find("or its built blocks (config.bin,"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace scroller
