// Whole runs of the programs against what users and scripts do to them:
// outputs named like the run's inputs, closed descriptors, ranges without a
// frame, FIFOs without a reader, signals and kills. Nothing may be lost,
// nothing left behind, nothing hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/testing/spawned_run.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using testing::SpawnedRun;
using testing::Temporaries;
using testing::WaitFor;

class HostileRuns : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
            ("hostile_runs_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "xdg");
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

std::uint32_t Le32(const std::string& b, std::size_t at) {
    const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

// Outputs that would replace what the run reads, or mix with an earlier
// run's files: refused before anything is written, the file untouched.
TEST_F(HostileRuns, OutputsThatWouldReplaceTheRunsInputsAreRefused) {
    const struct Case {
        const char* name;
        std::function<void(HostileRuns&)> setUp;
        std::vector<std::string> args;
        std::string message;
        std::string kept;  // a file that must stay as it was
    } cases[] = {
        {"settings file",
         [](HostileRuns& t) { t.Write("cfg.ini", "[all]\nmax-seconds = 1\n"); },
         {"endpic", "--headless", "--config", "cfg.ini", "--wav", "cfg.ini"},
         "endpic: --wav: 'cfg.ini' is an input of this run (the settings file)",
         "cfg.ini"},
        {"default settings file",
         [](HostileRuns& t) { t.Write("xdg/xmas-presentation/xmas-presentation.ini", "[all]\nmax-seconds = 1\n"); },
         {"endpic", "--headless", "--wav", "xdg/xmas-presentation/xmas-presentation.ini"},
         "endpic: --wav: 'xdg/xmas-presentation/xmas-presentation.ini' is an input of this run (the settings file)",
         "xdg/xmas-presentation/xmas-presentation.ini"},
        {"content file",
         [](HostileRuns& t) { t.Write("myset/script.bin", "[END] "); },
         {"scroller", "--headless", "--max-seconds", "1", "--content", "myset", "--trace", "myset/script.bin"},
         "scroller: --trace: 'myset/script.bin' is an input of this run (a file of the content set)",
         "myset/script.bin"},
        {"DOS file in another case",
         [](HostileRuns& t) { t.Write("STANDARD.BNK", "bank"); },
         {"intro", "--headless", "--max-seconds", "1", "--wav", "standard.bnk"},
         "intro: --wav: 'standard.bnk' is an input of this run (a file INTRO reads)",
         "STANDARD.BNK"},
        {"frames among an earlier run's",
         [](HostileRuns& t) {
             t.Write("victim.txt", "victim");
             t.Write("frames/000000.png", "an earlier frame");
             fs::create_symlink("../victim.txt", t.dir_ / "frames" / "000003.png");
         },
         {"endpic", "--headless", "--max-seconds", "0.2", "--frames", "frames"},
         "endpic: --frames: frames: is not empty",
         "victim.txt"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "xdg");
        c.setUp(*this);
        const std::string before = Read(c.kept);
        SpawnedRun run(dir_, c.args);
        EXPECT_EQ(run.wait(), 2) << c.name;
        const std::string err = run.err();
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << c.name << ": " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": one line";
        EXPECT_EQ(Read(c.kept), before) << c.name;
        EXPECT_TRUE(Temporaries(dir_).empty()) << c.name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "frames" / "frames.tsv"));
    EXPECT_FALSE(fs::exists(dir_ / "standard.bnk")) << "nor is a new file made beside it";
}

// A run started with stderr closed: its messages must not land in the first
// output it opens.
TEST_F(HostileRuns, AClosedStandardErrorKeepsMessagesOutOfTheOutputs) {
    SpawnedRun run(dir_,
                   {"endpic", "--headless", "--max-seconds", "1", "--screenshot", "5:late.png", "--wav", "a.wav",
                    "--trace", "a.trace", "--opl-capture", "a.dro"},
                   {.closeStderr = true});
    EXPECT_EQ(run.wait(), 1) << "the screenshot is not taken";
    const std::string wav = Read("a.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    for (const char* file : {"a.wav", "a.trace", "a.dro"}) {
        EXPECT_EQ(Read(file).find("screenshot"), std::string::npos) << file;
    }
}

// A range that holds no frame: no video is left, and the run says so.
TEST_F(HostileRuns, AVideoWithoutAFrameIsNotLeftBehind) {
    for (const char* video : {"v.mkv", "v.mp4"}) {
        SpawnedRun run(dir_, {"endpic", "--headless", "--from", "1", "--to", "1.001", "--video", video});
        EXPECT_EQ(run.wait(), 1) << video;
        EXPECT_NE(run.err().find(std::string(video) + ": no frame was shown by 1.001 s; no video written"),
                  std::string::npos)
            << run.err();
        EXPECT_FALSE(fs::exists(dir_ / video));
        EXPECT_TRUE(Temporaries(dir_).empty()) << video;
    }
}

// Whether the process waits in an open() (of the FIFO).
bool BlockedInOpen(pid_t pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    wchan >> where;
    if (where == "fifo_open" || where == "wait_for_partner") return true;
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    syscall >> number;
    return number == SYS_openat;
}

// A FIFO output nobody reads: the first signal ends the wait.
TEST_F(HostileRuns, AFifoWithoutAReaderEndsOnTheFirstSignal) {
    ASSERT_EQ(::mkfifo((dir_ / "out.wav").c_str(), 0600), 0);
    SpawnedRun run(dir_, {"endpic", "--headless", "--wav", "out.wav"});
    ASSERT_TRUE(WaitFor([&] { return BlockedInOpen(run.pid()); }));
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 143) << "ended by one SIGTERM, not killed by a second one";
    EXPECT_NE(run.err().find("stopped by SIGTERM before the run started; no output written"), std::string::npos)
        << run.err();
}

// A pipe closed by its reader mid-run (`| head -c 1000`): the run ends with
// a line, and the other outputs' temporaries go with it.
TEST_F(HostileRuns, AClosedPipeLeavesNoTemporary) {
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);  // the run holds only its own end
    SpawnedRun run(dir_,
                   {"endpic", "--headless", "--max-seconds", "30", "--wav", "/dev/stdout", "--trace", "a.trace",
                    "--video", "v.mkv"},
                   {.stdoutFd = pipeFds[1]});
    ::close(pipeFds[1]);
    char bytes[1000];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::read(pipeFds[0], bytes + got, sizeof bytes - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[0]);
    EXPECT_EQ(got, sizeof bytes);
    EXPECT_EQ(run.wait(), 1);
    EXPECT_NE(run.err().find("Broken pipe"), std::string::npos) << run.err();
    EXPECT_TRUE(Temporaries(dir_).empty());
}

// A full disk under a video: the line says so (FFmpeg's own code would say
// "Input/output error").
TEST_F(HostileRuns, AFullDiskUnderAVideoIsNamedAsSuch) {
    fs::create_symlink("/dev/full", dir_ / "full.mkv");
    SpawnedRun run(dir_, {"endpic", "--headless", "--max-seconds", "1", "--video", "full.mkv"});
    EXPECT_EQ(run.wait(), 1);
    EXPECT_NE(run.err().find("full.mkv: write error (No space left on device)"), std::string::npos) << run.err();
}

// SIGKILL cannot be caught: the next run writing in the directory removes
// what the killed one left, once its process is gone.
TEST_F(HostileRuns, AKilledRunsTemporariesAreSweptByTheNextRun) {
    {
        SpawnedRun killed(dir_, {"endpic", "--headless", "--wav", "k.wav", "--trace", "k.trace"});
        ASSERT_TRUE(WaitFor([&] { return Temporaries(dir_).size() == 2; }));
        killed.signal(SIGKILL);
        EXPECT_EQ(killed.wait(), -SIGKILL);
    }
    ASSERT_EQ(Temporaries(dir_).size(), 2u) << "what a kill leaves";
    SpawnedRun next(dir_, {"endpic", "--headless", "--max-seconds", "0.1", "--wav", "next.wav"});
    EXPECT_EQ(next.wait(), 124);
    EXPECT_TRUE(Temporaries(dir_).empty());
    EXPECT_TRUE(fs::exists(dir_ / "next.wav"));
}

}  // namespace
}  // namespace host
