// Whole headless runs and what they leave: the outputs, the messages and the
// exit status, for the paths a user can name.
#include "host/run/run_outputs.h"

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "host/main/program_main.h"
#include "host/testing/test_programs.h"

namespace host {
namespace {
namespace fs = std::filesystem;

// What a caller of the program would see: its exit status and both output streams.
struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs the whole program in this process through ProgramMain, as from a command line, with both
// streams captured.
Outcome RunKeyWait(std::vector<std::string> args) {
    // The first argument takes the place of the program's name, which is why the expected messages
    // begin with "keywait: ".
    args.insert(args.begin(), {"keywait", "--headless"});
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so the vector must not change from here until
    // ProgramMain returns.
    for (std::string& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = ProgramMain(static_cast<int>(argv.size()), argv.data(), test_programs::kKeyWait);
    Outcome o{status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
    return o;
}

// Gives each test an empty folder of its own and removes it afterwards.
class RunOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run at the same time apart.
        dir_ = fs::temp_directory_path() / ("xp_run_outputs_" + std::to_string(::getpid()));
        // A process that died may have left a folder under the same number.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string In(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// Each case is one command line with its exact status and message: 2 for outputs refused by name
// or as duplicates, 1 for paths that cannot be written. The second case spells one file in two
// ways, to show that files are compared by identity and not by text.
TEST_F(RunOutputsTest, OutputsThatCannotBeAreRefusedBeforeTheRun) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--text-dump", In("same"), "--wav", In("same")},
         2,
         "keywait: --text-dump and --wav both name '" + In("same") + "': one would overwrite the other\n"},
        {{"--screenshot", "1:" + In("a.png"), "--screenshot", "2:" + dir_.string() + "/./a.png"},
         2,
         "keywait: --screenshot and --screenshot both name '" + dir_.string() + "/./a.png" +
             "': one would overwrite the other\n"},
        {{"--screenshot", "1:" + In("x.jpg")},
         2,
         "keywait: --screenshot: '" + In("x.jpg") + "' is not named .png (the file would not be what its name says)\n"},
        {{"--opl-capture", In("x.wav")},
         2,
         "keywait: --opl-capture: '" + In("x.wav") +
             "' is not named .dro (the file would not be what its name says)\n"},
        {{"--opl-capture", In("missing/a.dro")},
         1,
         "keywait: --opl-capture: " + In("missing/a.dro") + ": no directory " + In("missing") +
             " (No such file or directory)\n"},
        {{"--text-dump", dir_.string()}, 1, "keywait: --text-dump: " + dir_.string() + ": is a directory\n"},
        {{"--audio", In("x.mp3")},
         2,
         "keywait: --audio: '" + In("x.mp3") + "' is not named .wav, .flac or .w64 (the name gives the format)\n"},
        {{"--audio", "/dev/stdout"},
         2,
         "keywait: --audio: '/dev/stdout' is not named .wav, .flac or .w64 (the name gives the format)\n"},
        {{"--wav", In("a.wav"), "--audio", In("a.wav")},
         2,
         "keywait: --wav and --audio both name '" + In("a.wav") + "': one would overwrite the other\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Should a case be accepted by mistake, this key ends the program, so the test fails
        // instead of waiting forever.
        args.insert(args.end(), {"--keys", "0.1:space"});
        const Outcome o = RunKeyWait(args);
        EXPECT_EQ(o.status, c.status) << c.err;
        EXPECT_EQ(o.err, c.err);
        // An empty folder shows that the refusal came before any output or temporary file was
        // made.
        EXPECT_TRUE(fs::is_empty(dir_)) << c.err;
    }
}

TEST_F(RunOutputsTest, TheTimeLimitNamesEveryOutputFinished) {
    // No key is sent, so the program is still waiting when the limit of 0.2 s cuts the power. The
    // files are expected in the order writtenFiles() lists them, not that of the command line.
    const Outcome o = RunKeyWait({"--max-seconds", "0.2", "--wav", In("a.wav"), "--video", In("a.mkv"), "--frames",
                                  In("frames"), "--trace", In("a.trace")});
    // 124 is the status for a run ended by its time limit with all outputs written.
    EXPECT_EQ(o.status, 124) << o.err;
    EXPECT_EQ(o.err,
              "keywait: powered off at 0.2 s of virtual time (--max-seconds); outputs finished: " + In("a.wav") + ", " +
                  In("a.mkv") + ", " + In("frames") + ", " + In("a.trace") + "\n");
    for (const char* name : {"a.wav", "a.mkv", "frames/frames.tsv", "a.trace"})
        EXPECT_TRUE(fs::exists(In(name))) << name;
}

TEST_F(RunOutputsTest, AFailedOutputWinsOverTheTimeLimitAndDevicesStayDevices) {
    // On Linux /dev/full can be opened but fails each write for lack of space, so the error
    // appears only in finish(), where it turns the 124 into 1.
    const Outcome full = RunKeyWait({"--max-seconds", "0.3", "--text-dump", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err,
              "keywait: /dev/full: write error (No space left on device)\n"
              "keywait: powered off at 0.3 s of virtual time (--max-seconds); outputs (not all written): /dev/full\n");
    // Still a device: the output was written to it and did not replace it with a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    // Two outputs on one device are no clash, and a device need not be named .dro.
    const Outcome null = RunKeyWait({"--keys", "0.1:space", "--opl-capture", "/dev/null", "--wav", "/dev/null"});
    EXPECT_EQ(null.status, 0) << null.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A --to the run never reaches is no output left unwritten; a screenshot is.
TEST_F(RunOutputsTest, ARunEndingBeforeItsToTimeIsComplete) {
    // The key ends the program at 0.2 s, so the power-off set for 100 s is never reached, and that
    // alone must give no message.
    const Outcome o = RunKeyWait({"--keys", "0.2:space", "--to", "100", "--wav", In("to.wav")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(fs::exists(In("to.wav")));
    const Outcome shot = RunKeyWait({"--keys", "0.2:space", "--to", "100", "--screenshot", "100:" + In("late.png")});
    EXPECT_EQ(shot.status, 1);
    EXPECT_NE(shot.err.find("screenshot at 100 s not taken"), std::string::npos) << shot.err;
    // One line only: the screenshot is reported, the unreached power-off beside it is not.
    EXPECT_EQ(std::count(shot.err.begin(), shot.err.end(), '\n'), 1) << shot.err;
}

TEST_F(RunOutputsTest, WavAndAudioFilesOfOneRunHoldTheSameSamples) {
    const Outcome o = RunKeyWait({"--keys", "0.5:space", "--wav", In("run.wav"), "--audio", In("run.flac")});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto samples = [](const fs::path& file, int& format) {
        // libsndfile wants the format field zero when it opens a file for reading.
        SF_INFO info{};
        SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
        // A file that cannot be opened gives no samples and format 0, so the checks below fail
        // without a crash.
        std::vector<std::int16_t> s(static_cast<std::size_t>(f != nullptr ? info.frames : 0));
        // Counts single samples, so info.frames of them are the whole file when it has one
        // channel.
        if (f != nullptr) sf_read_short(f, s.data(), info.frames);
        if (f != nullptr) sf_close(f);
        // Keeps the container and drops the sample encoding, which differs between files of the
        // same container.
        format = info.format & SF_FORMAT_TYPEMASK;
        return s;
    };
    int wavFormat = 0, flacFormat = 0;
    const auto wav = samples(dir_ / "run.wav", wavFormat);
    const auto flac = samples(dir_ / "run.flac", flacFormat);
    EXPECT_EQ(wavFormat, SF_FORMAT_WAV);
    EXPECT_EQ(flacFormat, SF_FORMAT_FLAC);
    // 49,716 samples a second for 0.5 s make 24,858.
    EXPECT_EQ(wav.size(), 49'716u / 2) << "the half second up to the key";
    // FLAC is lossless, so the samples must match exactly.
    EXPECT_EQ(wav, flac);
}

TEST_F(RunOutputsTest, TheTextDumpOnStandardOutput) {
    // Both names must lead to standard output, where the dump's first two lines are looked for.
    for (const std::string name : {"/dev/stdout", "-"}) {
        const Outcome o = RunKeyWait({"--keys", "0.1:space", "--text-dump", name});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.out.starts_with("xp-text-dump 1\nmode 03\n")) << name << ": " << o.out;
    }
}

TEST_F(RunOutputsTest, AScreenshotAtTheLastInstantIsTaken) {
    // The limit and the screenshot fall on the same instant: the power goes at 0.5 s, and
    // Script::runCallsDueNow() still has to take the picture.
    const Outcome o = RunKeyWait({"--max-seconds", "0.5", "--screenshot", "0.5:" + In("limit.png")});
    EXPECT_EQ(o.status, 124) << o.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "limit.png")) << o.err;
}

}  // namespace
}  // namespace host
