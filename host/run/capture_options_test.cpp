// Capture options a user can get wrong: one line and status 2 for a value
// refused before the run, 1 for an output that cannot be written, and no
// file left behind that looks complete.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing/run_program.h"
#include "host/testing/test_programs.h"

namespace host {
namespace {
namespace fs = std::filesystem;
using testing::RunProgram;

// Gives the test a directory of its own, with the process id in its name so that two test
// processes running at once do not share it. It holds one ordinary file, which a case passes to
// --frames where a directory is expected.
class CaptureOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("xp_capture_options_" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id would bring files that the
        // leftover check counts.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "plain-file") << "x";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Only builds the path and creates nothing, so In("missing/a.mkv") names a file whose parent
    // directory does not exist.
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(CaptureOptionsTest, BadValuesGiveOneLineAndTheirStatusAndLeaveNoFile) {
    // An empty err leaves the wording open; such a case is held to its status and to a single
    // line.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--from", "-1", "--wav", In("a.wav")}, 2, "program: --from: '-1' is not a time in seconds\n"},
        {{"--from", "5", "--to", "2", "--wav", In("a.wav")}, 2, "program: --to 2 is not after --from 5\n"},
        {{"--to", "0", "--wav", In("a.wav")}, 2, "program: --to: the outputs would cover no time at all\n"},
        {{"--capture-size", "big"}, 2, "program: --capture-size: 'big' is neither native nor display\n"},
        {{"--trace-reads"}, 2, "program: --trace-reads needs --trace FILE\n"},
        {{"--video", In("a.webm")},
         2,
         "program: --video: '" + In("a.webm") +
             "' is not named .mkv (FFV1 and FLAC), .mp4 (H.264 and AAC), .avi (ZMBV and PCM) or .gif\n"},
        {{"--video", In("a.mkv"), "--trace", In("a.mkv")},
         2,
         "program: --trace and --video both name '" + In("a.mkv") + "': one would overwrite the other\n"},
        {{"--video", In("missing/a.mkv")}, 1, ""},
        {{"--trace", In("missing/a.txt")}, 1, ""},
        {{"--frames", In("plain-file")}, 1, "program: --frames: " + In("plain-file") + ": is not a directory\n"},
        {{"--frames", In("missing/frames")}, 1, ""},
        // The run ends just after the key at 1 s: a range after it records nothing.
        {{"--from", "5", "--wav", In("a.wav"), "--video", In("a.mkv"), "--trace", In("a.txt"), "--frames",
          In("frames")},
         1,
         "program: the run ended at 1.00002 s, before --from 5 s: nothing recorded\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The key at 1 s ends the program, so options accepted by mistake show up as a failed
        // check instead of a run that waits on.
        args.insert(args.end(), {"--keys", "1:a"});
        const auto outcome = RunProgram(test_programs::kKeyWait, args);
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(outcome.status, c.status) << line << "\n" << outcome.err;
        if (!c.err.empty()) {
            EXPECT_EQ(outcome.err, c.err) << line;
        } else {
            // Counting newlines catches both a silent failure and a message reported twice.
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << line << outcome.err;
        }
        // Nothing but the fixture's own file and an empty frame directory.
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            // The cases share one directory, so a file left by one would fail the later ones too;
            // the first failure names the culprit.
            EXPECT_TRUE(entry.path().filename() == "plain-file" || (entry.is_directory() && fs::is_empty(entry)))
                << line << ": left " << entry.path();
        }
        // An empty frame directory is allowed to remain, but the next case must not find it.
        fs::remove_all(dir_ / "frames");
    }
}

}  // namespace
}  // namespace host
