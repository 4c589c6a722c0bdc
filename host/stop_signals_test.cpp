// SIGINT and SIGTERM to a headless run: the outputs are finished, as at a
// time limit, and the status tells which signal ended it.
#include "host/stop_signals.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/audio_file_writer.h"

extern char** environ;

namespace host {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so a missing output shows up in the size
// check.
std::vector<std::uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Needs four bytes from `at` on. The top byte is widened to unsigned before its shift, since a
// value of 80h or more would not fit a signed int; bytes 24 08 00 00 give 0824h.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The check program headless with no keys and no time limit: it runs until stopped.
TEST(StopSignals, EndAHeadlessRunWithItsOutputsFinished) {
    // The expected status is 128 plus the signal's number, as shells report it: SIGINT is 2,
    // giving 130, and SIGTERM is 15, giving 143.
    struct Case {
        int signal;
        int status;
        const char* name;
    } cases[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}};
    for (const Case& c : cases) {
        // The process id and the signal's name keep parallel runs and the two cases apart; a
        // directory left by an earlier run with the same id is removed first.
        const fs::path dir = fs::temp_directory_path() / ("stop_signals_test_" + std::to_string(::getpid()) + c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Named strings, because argv keeps only their c_str() pointers, which must stay valid
        // until the spawn.
        const std::string wav = (dir / "run.wav").string(), dro = (dir / "run.dro").string(),
                          err = (dir / "stderr.txt").string();
        const char* argv[] = {XP_HOSTCHECK, "--headless", "--wav", wav.c_str(), "--opl-capture", dro.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 of the child goes to a file, so its messages can be read after it has
        // ended.
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, XP_HOSTCHECK, &actions, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Well under way: the WAV's temporary file beside it holds some sound
        // (however loaded the host is, the run has its handlers by then).
        const auto partialBytes = [&dir] {
            // The largest matching file counts, and none at all gives 0, which the check after the
            // exit relies on.
            std::uintmax_t most = 0;
            for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
                if (e.path().filename().string().starts_with(".run.wav")) most = std::max(most, e.file_size());
            }
            return most;
        };
        // Polls every 10 ms, at most 1000 times, so about ten seconds; after that the signal is
        // sent whatever the size.
        for (int i = 0; i < 1000 && partialBytes() < 200'000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(pid, c.signal);
        int wstatus = 0;
        ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
        // A process that died of the signal itself has no exit status, so this must hold before
        // WEXITSTATUS means anything.
        ASSERT_TRUE(WIFEXITED(wstatus)) << c.name << ": killed instead of stopping";
        EXPECT_EQ(WEXITSTATUS(wstatus), c.status) << c.name;
        const std::string messages = ReadText(err);
        EXPECT_NE(messages.find(std::string("stopped by ") + c.name), std::string::npos) << messages;
        EXPECT_NE(messages.find("outputs finished: " + wav + ", " + dro), std::string::npos) << messages;
        EXPECT_EQ(partialBytes(), 0u) << c.name << ": no temporary file left";
        const auto b = Read(dir / "run.wav");
        ASSERT_GT(b.size(), 100'044u) << c.name;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        // The RIFF size leaves out its own tag and size field, 8 bytes: a file of 200,044 bytes
        // must say 200,036.
        EXPECT_EQ(Le32(b, 4), b.size() - 8) << c.name;
        const std::size_t data = AudioFileWriter::kWavDataOffset;
        // The four bytes just before the samples hold their length, which must match what is
        // really in the file.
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

}  // namespace
}  // namespace host
