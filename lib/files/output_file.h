// Output files of the converters and the host: written so that a failed run
// never leaves a half-written file and never replaces what it should not.
//
// What happens depends on what the path names when the output is opened:
//   nothing yet, or a regular file   the bytes go to a new temporary file beside
//                                    it (created exclusively, never through a
//                                    link), which commit() renames over the path;
//                                    it is named .NAME.PID.TAG.tmp, and the next
//                                    output in that directory removes those of
//                                    processes that are gone (a killed run's)
//   a symbolic link to such a file   followed: the file it points to is replaced
//                                    that way, and the link stays
//   a device, FIFO or socket         written directly (/dev/null, a terminal, a
//                                    pipe); a write error there is an error
//   /dev/stdout, /dev/stderr,        the process's own descriptor, written
//   /dev/fd/N, /proc/self/fd/N       directly where it stands
//   a directory                      refused
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace xp {

// Every error here: what() is one line, "PATH: what is wrong"; reason() is
// what is wrong.
class OutputError : public std::runtime_error {
public:
    OutputError(const std::filesystem::path& path, const std::string& reason)
        : std::runtime_error(path.string() + ": " + reason), reason_(reason) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

class OutputFile {
public:
    // Opens the output; throws OutputError.
    explicit OutputFile(std::filesystem::path path);
    // Without commit(), a temporary file is removed and the path left as it was.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Throw OutputError naming the path.
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text);
    // Rewrites bytes already written, at `offset` from the start; only where
    // canRewrite().
    void rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Whether the output is a file of our own that can be rewritten before commit().
    bool canRewrite() const { return !temporary_.empty(); }
    // Finishes the output: renames the temporary into place, or closes the
    // direct descriptor. Throws OutputError.
    void commit();

    const std::filesystem::path& path() const { return path_; }

private:
    [[noreturn]] void fail(const std::string& what, int error);
    void discard();

    std::filesystem::path path_;       // as given, for messages
    std::filesystem::path target_;     // the file that is replaced (the link's target)
    std::filesystem::path temporary_;  // empty when written directly
    int fd_ = -1;
};

// The whole output at once.
void WriteOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteOutputFile(const std::filesystem::path& path, std::string_view text);

// What makes the path unusable as an output before anything is written: a
// directory, a missing or unwritable directory to put it in. Empty when none.
std::string CheckOutputPath(const std::filesystem::path& path);

// Whether the path is written directly (a device, FIFO, socket or descriptor name).
bool WritesDirectly(const std::filesystem::path& path);

// Whether two outputs would end up in the same file (same name, or names of
// one existing regular file, through links). Devices and descriptors are
// never the same output.
bool SameOutputFile(const std::filesystem::path& a, const std::filesystem::path& b);
// What SameOutputFile() compares: equal for two paths of one file, none for a
// device or descriptor. For checking many names at once.
std::optional<std::string> OutputIdentity(const std::filesystem::path& path);

// A file that must not exist yet: created exclusively (O_EXCL), never through
// a link, and removed again when the write fails. Throws OutputError.
void WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Each file of a command once: an output named twice, or named like one of the
// inputs, would leave one file in the other's place. Throws OutputError for
// the first output that is.
void CheckNamedOnce(std::span<const std::filesystem::path> inputs, std::span<const std::filesystem::path> outputs);

}  // namespace xp
