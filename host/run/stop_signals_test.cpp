// The stop signals to a headless run: the outputs are finished, as at a time
// limit, no temporary is left, and the status tells which signal ended it.
#include "host/run/stop_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/capture/audio_file_writer.h"
#include "host/testing/spawned_run.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The check program headless with no keys and no time limit: it runs until stopped.
TEST(StopSignals, EndAHeadlessRunWithItsOutputsFinished) {
    const struct Case {
        int signal;
        int status;
        const char* name;
    } cases[] = {{SIGINT, 130, "SIGINT"},
                 {SIGTERM, 143, "SIGTERM"},
                 {SIGHUP, 129, "SIGHUP"},
                 {SIGQUIT, 131, "SIGQUIT"},
                 {SIGPIPE, 141, "SIGPIPE"}};
    for (const Case& c : cases) {
        const fs::path dir = fs::temp_directory_path() / ("stop_signals_test_" + std::to_string(::getpid()) + c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing::SpawnedRun run(dir, {XP_HOSTCHECK, "--headless", "--wav", "run.wav", "--opl-capture", "run.dro"});
        // The WAV's temporary holds its header: the outputs are open, so the
        // handlers (installed before them) are in place.
        const auto headerWritten = [&dir] {
            for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
                const std::string name = e.path().filename().string();
                if (name.starts_with(".run.wav.") && e.file_size() > 0) return true;
            }
            return false;
        };
        ASSERT_TRUE(testing::WaitFor(headerWritten)) << c.name;
        run.signal(c.signal);
        EXPECT_EQ(run.wait(), c.status) << c.name << ": " << run.err();
        const std::string messages = run.err();
        EXPECT_NE(messages.find(std::string("stopped by ") + c.name), std::string::npos) << messages;
        EXPECT_NE(messages.find("outputs finished: run.wav, run.dro"), std::string::npos) << messages;
        EXPECT_TRUE(testing::Temporaries(dir).empty()) << c.name << ": no temporary file left";
        const auto b = Read(dir / "run.wav");
        ASSERT_GE(b.size(), AudioFileWriter::kWavDataOffset) << c.name;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(Le32(b, 4), b.size() - 8) << c.name;
        const std::size_t data = AudioFileWriter::kWavDataOffset;
        EXPECT_EQ(Le32(b, data - 4), b.size() - data) << c.name;
        EXPECT_TRUE(fs::exists(dir / "run.dro")) << c.name;
        fs::remove_all(dir);
    }
}

// A WAV into a pipe gets the stream as the machine makes it, silence
// included: the first megabyte (10 s of sound) of a run without end
// arrives, and the run ends when the reader goes.
TEST(StopSignals, APipeGetsTheSoundOfASilentRunAsItIsMade) {
    const std::string command = std::string(XP_HOSTCHECK) + " --headless --wav /dev/stdout 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::uint8_t> b(1'000'000);
    std::size_t got = 0;
    while (got < b.size()) {
        const std::size_t n = std::fread(b.data() + got, 1, b.size() - got, pipe);
        if (n == 0) break;
        got += n;
    }
    const int status = ::pclose(pipe);  // the writer then meets a closed pipe
    ASSERT_EQ(got, b.size());
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), 0xFFFFFFFFu) << "streamed: size unknown";
    constexpr std::size_t kStreamedHeader = 44;  // no room kept for 64-bit sizes
    EXPECT_EQ(std::string(b.begin() + kStreamedHeader - 8, b.begin() + kStreamedHeader - 4), "data");
    EXPECT_TRUE(std::all_of(b.begin() + kStreamedHeader, b.end(), [](std::uint8_t x) { return x == 0; }))
        << "the check program is silent";
    EXPECT_NE(status, 0) << "a run without end ended only by the write error";
}

// nohup: a hangup the run was started to ignore does not stop it.
TEST(StopSignals, ASignalTheRunWasStartedToIgnoreStaysIgnored) {
    const fs::path dir = fs::temp_directory_path() / ("stop_signals_ignored_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &previous);  // inherited by the run, as nohup does
    testing::SpawnedRun run(dir, {XP_HOSTCHECK, "--headless", "--wav", "run.wav"});
    sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(testing::WaitFor([&] { return !testing::Temporaries(dir).empty(); }));
    run.signal(SIGHUP);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 143);
    EXPECT_NE(run.err().find("stopped by SIGTERM"), std::string::npos) << run.err();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace host
