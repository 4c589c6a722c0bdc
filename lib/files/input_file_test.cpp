/*
 * Exercises the reader on real files: a temporary directory holding a text file and a FIFO, a
 * device, and a /proc entry. Refusals are compared by their full message, which also shows which
 * check refused the file.
 */
#include "lib/files/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace xp {
namespace {
namespace fs = std::filesystem;

// Returns an empty string when the read succeeds, so an expected message then fails to match.
std::string ErrorOf(const fs::path& path, std::size_t maxBytes = kMaxInputBytes) {
    try {
        ReadInputFile(path, maxBytes);
    } catch (const InputError& e) {
        return e.what();
    }
    return "";
}

TEST(InputFile, OnlyRegularFilesAreReadAndNothingBlocks) {
    // The process id keeps simultaneous runs apart; leftovers from an earlier run with the same id
    // are removed first.
    const fs::path dir = fs::temp_directory_path() / ("xp_input_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "a.txt") << "abc";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(ReadInputFile(dir / "a.txt"), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(ErrorOf(dir), dir.string() + ": is a directory");
    // Nothing has the FIFO open for writing, so a blocking open would hang here.
    EXPECT_EQ(ErrorOf(dir / "fifo"), (dir / "fifo").string() + ": is not a regular file");
    EXPECT_EQ(ErrorOf("/dev/zero"), "/dev/zero: is not a regular file");
    EXPECT_EQ(ErrorOf(dir / "none"), (dir / "none").string() + ": cannot open (No such file or directory)");
    EXPECT_EQ(ErrorOf(dir / "a.txt", 2), (dir / "a.txt").string() + ": too large (3 bytes, at most 2)");
    fs::remove_all(dir);
}

TEST(InputFile, FilesThatStateNoSizeAreReadToTheirEnd) {
    const std::vector<std::uint8_t> status = ReadInputFile("/proc/self/status");
    EXPECT_NE(std::string(status.begin(), status.end()).find("Pid:"), std::string::npos);
    // The stated size is 0, so the limit is hit while reading, and the message can only say "more
    // than 16".
    EXPECT_EQ(ErrorOf("/proc/self/status", 16), "/proc/self/status: too large (more than 16 bytes)");
}

}  // namespace
}  // namespace xp
