// The stop signals to a headless run: the outputs are finished, as at a time
// limit, no temporary is left, and the status tells which signal ended it.
#include "host/stop_signals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/audio_file_writer.h"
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
    } cases[] = {{SIGINT, 130, "SIGINT"},   {SIGTERM, 143, "SIGTERM"}, {SIGHUP, 129, "SIGHUP"},
                 {SIGQUIT, 131, "SIGQUIT"}, {SIGPIPE, 141, "SIGPIPE"}};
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

// nohup: a hangup the run was started to ignore does not stop it.
TEST(StopSignals, ASignalTheRunWasStartedToIgnoreStaysIgnored) {
    const fs::path dir = fs::temp_directory_path() / ("stop_signals_ignored_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct sigaction ignore{}, previous{};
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
