// Runs of a source directory that is edited while it runs (--watch), and
// runs that start at a script position (--start-at).
#include "scroller/live_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/run/session.h"
#include "lib/testing/scratch_directory.h"
#include "pc/machine.h"
#include "scroller/data/content_sets.h"
#include "scroller/source_watcher.h"
#include "scroller/studio_test_support.h"

namespace scroller {
namespace {

using testing::Studio;
using testing::StudioChoice;
using xp::testing::ScratchDirectory;

// Text pixels of each colour on the strip (rows 80-113, where a still strip
// stays) and in the top band where messages go (26 rows).
struct Seen {
    std::size_t colour13 = 0, colour14 = 0, colour15 = 0;
    // 26 rows are three message lines of 8 plus a row above and below, so comparing two bands
    // shows whether a message came or went.
    std::vector<std::uint8_t> band;
};
// Counts the pixels of the three text colours over 34 rows of 320 bytes and copies the band, so
// that a look stays valid while the machine runs on.
Seen Look(pc::Machine& m) {
    const auto memory = m.vga().memory();
    Seen seen;
    for (std::size_t i = 80 * 320; i < 114 * 320; ++i) {
        seen.colour13 += memory[i] == 13;
        seen.colour14 += memory[i] == 14;
        seen.colour15 += memory[i] == 15;
    }
    seen.band.assign(memory.begin(), memory.begin() + 26 * 320);
    return seen;
}

// The built-in picture has none of colours 13-15 on the strip's rows.
const std::string kOld = "[Tc 15][Ts 2]" + std::string(300, 'X') + "[END]\n";
// The commands before the text take 13 bytes in both scripts, the Y run ends at position 43 and
// the second colour command at 50. A run that goes on from beyond 50 therefore shows only Z in
// colour 13, while one that begins again would show colour 14.
const std::string kNew = "[Tc 14][Ts 2]" + std::string(30, 'Y') + "[Tc 13]" + std::string(300, 'Z') + "[END]\n";

host::ProgramRun Watched(const ScratchDirectory& dir, std::string_view startAt = {}) {
    const std::string content = dir.path().string();
    return Studio(StudioChoice(content, true, startAt)).run;
}

TEST(WatchedRun, ASavedScriptGoesOnWithTheNewTextFromTheSamePosition) {
    const ScratchDirectory dir;
    dir.write("script.txt", kOld);
    host::ProgramInfo program = Studio();
    program.run = Watched(dir);
    Seen before, after;
    host::Session session(program, {.maxSeconds = 6});
    session.at(2.9, [&](pc::Machine& m) { before = Look(m); });
    session.at(3.0, [&](pc::Machine&) { dir.write("script.txt", kNew); });
    // The 2.5 seconds after the save leave time for the rebuild and for the new text to fill the
    // strip.
    session.at(5.5, [&](pc::Machine& m) { after = Look(m); });
    ::testing::internal::CaptureStderr();
    session.run();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_GT(before.colour15, 1000u);
    EXPECT_EQ(before.colour13 + before.colour14, 0u);
    const std::string said = ": rebuilt, going on from script position ";
    const std::size_t at = err.find(said);
    ASSERT_NE(at, std::string::npos) << err;
    // About 2 s of glyphs at 35 a second after the 13 bytes of commands.
    const int position = std::stoi(err.substr(at + said.size()));
    // 2 x 35 + 13 is 83, with room for timing on either side. The lower bound lies above 50, so
    // the run must go on within the Z text.
    EXPECT_GT(position, 60);
    EXPECT_LT(position, 110);
    // One save gives one line: a second rebuild or a warning would add another.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The new script's text from that position on: past its [Tc 13].
    EXPECT_GT(after.colour13, 1000u);
    EXPECT_EQ(after.colour14, 0u) << "the new script's start is not shown again";
    EXPECT_EQ(after.colour15, 0u);
}

TEST(WatchedRun, ABuildErrorShowsOverThePictureAndTheLastGoodContentRunsOn) {
    const ScratchDirectory dir;
    dir.write("script.txt", kOld);
    host::ProgramInfo program = Studio();
    program.run = Watched(dir);
    Seen clean, failed, fixed;
    host::Session session(program, {.maxSeconds = 7});
    session.at(2.0, [&](pc::Machine& m) { clean = Look(m); });
    session.at(2.5, [&](pc::Machine&) { dir.write("script.txt", "[Tc 14] [Tf 2 unclosed\n[END]\n"); });
    session.at(4.0, [&](pc::Machine& m) { failed = Look(m); });
    session.at(4.5, [&](pc::Machine&) { dir.write("script.txt", kNew); });
    session.at(6.5, [&](pc::Machine& m) { fixed = Look(m); });
    ::testing::internal::CaptureStderr();
    session.run();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("scroller: " + (dir.path() / "script.txt").string() + ":1:9: error: T f: unclosed bracket"),
              std::string::npos)
        << err;
    EXPECT_NE(failed.band, clean.band) << "the message over the picture";
    EXPECT_GT(failed.colour15, 1000u) << "the last good content runs on";
    EXPECT_EQ(failed.colour14, 0u);
    // Taking over runs the instant picture effect, which draws over the message.
    EXPECT_EQ(fixed.band, clean.band) << "a good build takes the message away";
    EXPECT_GT(fixed.colour13, 1000u);
}

// The refusal comes while the program is put together, before a session exists. ADD_FAILURE is
// reached when nothing was thrown.
TEST(WatchedRun, OnlyADirectoryOfSourcesIsWatched) {
    for (const std::string_view set : {std::string_view("showcase"), std::string_view("")}) {
        try {
            (void)Studio(StudioChoice(set, true, {})).run;
            ADD_FAILURE() << "accepted " << set;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("--watch: give --content a directory of sources"), std::string::npos);
        }
    }
}

TEST(StartAt, ALabelOrAnIndexStartsTheScriptThere) {
    const ScratchDirectory dir;
    dir.write("script.txt",
              "[Tc 14][Ts 2]" + std::string(200, 'Y') + "\n#@ second\n[Tc 13]" + std::string(300, 'Z') + "[END]\n");
    const std::string content = dir.path().string();
    // The label names the blank that the line break makes, after the 213 bytes before it.
    for (const std::string_view startAt : {std::string_view("second"), std::string_view("213")}) {
        // The Y text lies wholly before position 213 (13 + 200), so colour 14 on the strip would
        // mean that the start position was ignored.
        host::ProgramInfo program = Studio();
        program.run = Studio(StudioChoice(content, false, startAt)).run;
        Seen seen;
        host::Session session(program, {.maxSeconds = 4});
        session.at(3.5, [&](pc::Machine& m) { seen = Look(m); });
        session.run();
        EXPECT_GT(seen.colour13, 1000u) << startAt;
        EXPECT_EQ(seen.colour14, 0u) << startAt;
    }
    // A wrong label is answered with the labels there are, and 7000 is the first index past the
    // range.
    const std::pair<std::string_view, const char*> refusals[] = {
        {"third", "--start-at: no label \"third\" in the script (labels: second)"},
        {"7000", "--start-at: index 7000 is outside the script (0-6999)"},
    };
    for (const auto& [startAt, message] : refusals) {
        try {
            (void)Studio(StudioChoice(content, false, startAt)).run;
            ADD_FAILURE() << "accepted " << startAt;
        } catch (const ContentError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(SourceWatcher, SeesASaveByNotifyAndByPolling) {
    for (const SourceWatcher::Mode mode : {SourceWatcher::Mode::kNotify, SourceWatcher::Mode::kPoll}) {
        const ScratchDirectory dir;
        dir.write("script.txt", "a[END]\n");
        // With zero milliseconds, changed() can be asked straight after a write, without a sleep.
        SourceWatcher watcher(dir.path(), mode, std::chrono::milliseconds(0));
        EXPECT_FALSE(watcher.changed());
        // A different length sets the two versions apart even when both writes fall within one
        // step of the file time.
        dir.write("script.txt", "a longer one[END]\n");
        EXPECT_TRUE(watcher.changed());
        EXPECT_FALSE(watcher.changed()) << "once";
        // A new file counts as a change, not just a rewritten one.
        dir.write("tune.txt", "A4:1\n");
        EXPECT_TRUE(watcher.changed());
    }
}

}  // namespace
}  // namespace scroller
