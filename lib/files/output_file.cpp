/*
 * Writes outputs either straight to a descriptor or through a temporary file that replaces the
 * target on commit. The constructor chooses the route, and an empty temporary_ marks the direct
 * one for canRewrite(), discard() and commit(). Errors while opening or writing go through fail(),
 * which cleans up before it throws; commit() does its own cleanup because it has already given up
 * fd_. The path checks at the end use the same NamedDescriptor() and Resolved() as the
 * constructor, so they must change together with it.
 */
#include "lib/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

namespace xp {
namespace fs = std::filesystem;
namespace {

std::string Describe(int error) { return std::strerror(error); }

// The descriptor a path names directly (/dev/stdout, /dev/fd/3, ...), or -1.
int NamedDescriptor(const fs::path& path) {
    // Normalising first lets a spelling such as /dev/./stdout match too.
    const std::string text = path.lexically_normal().string();
    if (text == "/dev/stdin") return 0;
    if (text == "/dev/stdout") return 1;
    if (text == "/dev/stderr") return 2;
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (!text.starts_with(prefix)) continue;
        int fd = -1;
        const char* begin = text.data() + prefix.size();
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(begin, end, fd);
        // The number must fill the rest of the name: /dev/fd/3 gives 3, while /dev/fd/3x, /dev/fd/
        // and a number too large for int fall through to -1. Whether the descriptor is open is not
        // looked at here.
        if (ec == std::errc() && ptr == end && begin != end) return fd;
    }
    return -1;
}

// The file a name stands for: a symbolic link's target, followed to the end.
// A dangling link stands for the file it would point to.
fs::path Resolved(const fs::path& path) {
    fs::path file = path;
    for (int depth = 0; depth < 40; ++depth) {  // as many links as the kernel follows
        std::error_code ec;
        // A name that does not exist is no link either, so the loop ends there and returns the
        // missing target of a dangling link.
        if (!fs::is_symlink(fs::symlink_status(file, ec)) || ec) break;
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) break;
        // A relative target counts from the directory of the link, not from the working directory:
        // /tmp/link pointing to real/out.txt becomes /tmp/real/out.txt.
        file = target.is_absolute() ? target : (file.parent_path() / target).lexically_normal();
    }
    return file;
}

// A bare name such as out.txt has an empty parent, which stat, access and the messages could not
// use; "." stands in for it.
fs::path DirectoryOf(const fs::path& file) {
    const fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// A name beside `target` that nothing else uses: ".NAME.<random>.tmp".
fs::path TemporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    // The counter gives each call in a process a different seed, and the process id separates
    // forked children that inherited the same static seed. Uniqueness still rests on O_EXCL in the
    // constructor, not on this name.
    std::minstd_rand random(seed ^ (static_cast<unsigned>(getpid()) << 8) ^ counter.fetch_add(1));
    char tag[16];
    const unsigned value = static_cast<unsigned>(random());
    // The generator stays below 2^31, which is at most 6 digits in base 36, so the 16 characters
    // are enough and ec needs no check.
    const auto [end, ec] = std::to_chars(tag, tag + sizeof tag, value, 36);
    return DirectoryOf(target) / ("." + target.filename().string() + "." + std::string(tag, end) + ".tmp");
}

// Repeats until everything is written, since write() may take only part of the bytes or be
// interrupted by a signal. On false, errno holds the reason; a write of 0 bytes sets none, so EIO
// is filled in.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

OutputFile::OutputFile(fs::path path) : path_(std::move(path)) {
    if (path_.empty()) throw OutputError(path_, "an output needs a file name");
    // This must come before Resolved(): on Linux /dev/stdout is itself a link, and following it
    // could lead to a regular file that would then be replaced instead of written where it stands.
    if (const int named = NamedDescriptor(path_); named >= 0) {
        // A duplicate shares the position and append mode of the original, and closing it leaves
        // the process's own descriptor open. The 3 keeps it clear of the standard descriptors.
        fd_ = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) fail("cannot write", errno);
        return;
    }
    target_ = Resolved(path_);
    struct stat info {};
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) fail("is a directory", EISDIR);
    if (exists && !S_ISREG(info.st_mode)) {
        // No O_CREAT, and temporary_ stays empty, so commit() will close this node and not rename
        // over it.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) fail("cannot open", errno);
        return;
    }
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    // Only a name already taken is worth another try; any other error would repeat, so it ends the
    // loop.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryName(target_);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        // errno is saved before other calls can change it. temporary_ must be cleared before
        // fail(), because discard() would otherwise unlink a file of that name which this object
        // did not create.
        const int error = errno;
        temporary_.clear();
        fail("cannot create a file in " + DirectoryOf(target_).string(), error);
    }
    // An existing file keeps its permissions (the umask applies to new ones).
    if (exists) ::fchmod(fd_, mode);
}

OutputFile::~OutputFile() { discard(); }

// May run repeatedly: it resets both fields, so after commit() or an earlier fail() the destructor
// finds nothing to do.
void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

// The error arrives by value, so the close and unlink in discard() cannot change what is reported.
void OutputFile::fail(const std::string& what, int error) {
    discard();
    throw OutputError(path_, what + " (" + Describe(error) + ")");
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) throw OutputError(path_, "written after it was finished");
    if (!WriteAll(fd_, bytes.data(), bytes.size())) fail("write error", errno);
}

void OutputFile::write(std::string_view text) {
    write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Moves back, writes, and returns to the old end so that the next write() appends. With 8 bytes
// written, rewriting 4 at offset 0 leaves the position at 8. The range should lie within what is
// already written.
void OutputFile::rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!canRewrite()) throw OutputError(path_, "cannot go back in a device or pipe");
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < 0 || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail("seek error", errno);
    write(bytes);
    if (::lseek(fd_, end, SEEK_SET) < 0) fail("seek error", errno);
}

void OutputFile::commit() {
    if (fd_ < 0) throw OutputError(path_, "finished twice");
    // fd_ is given up before close(), so the destructor cannot close the same number again, even
    // when close() fails.
    const int fd = std::exchange(fd_, -1);
    // close() can report a write error that was delayed until now, so it has to succeed before the
    // old file is replaced.
    if (::close(fd) != 0) {
        const int error = errno;
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
        throw OutputError(path_, "write error (" + Describe(error) + ")");
    }
    if (temporary_.empty()) return;
    // The temporary lies in the target's own directory, so the rename stays on one file system and
    // swaps the whole file in one step.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        temporary_.clear();
        throw OutputError(path_, "cannot rename into place (" + Describe(error) + ")");
    }
    temporary_.clear();
}

void WriteOutputFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    OutputFile out(path);
    out.write(bytes);
    out.commit();
}

void WriteOutputFile(const fs::path& path, std::string_view text) {
    OutputFile out(path);
    out.write(text);
    out.commit();
}

// Follows the constructor's decisions without opening or creating anything. The answer is a
// snapshot: the constructor can still fail if the file system changes in between.
std::string CheckOutputPath(const fs::path& path) {
    if (path.empty()) return "an output needs a file name";
    if (NamedDescriptor(path) >= 0) return {};
    const fs::path target = Resolved(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return path.string() + ": is a directory";
        if (!S_ISREG(info.st_mode)) {
            if (::access(target.c_str(), W_OK) == 0) return {};
            const int error = errno;
            return path.string() + ": cannot write (" + Describe(error) + ")";
        }
    }
    // Reached for a missing or regular target. The file's own write permission does not matter,
    // because it is replaced by a rename, which needs write and search permission on the
    // directory.
    const fs::path directory = DirectoryOf(target);
    if (::stat(directory.c_str(), &info) != 0) {
        const int error = errno;
        return path.string() + ": no directory " + directory.string() + " (" + Describe(error) + ")";
    }
    if (!S_ISDIR(info.st_mode)) return path.string() + ": " + directory.string() + " is not a directory";
    if (::access(directory.c_str(), W_OK | X_OK) != 0) {
        const int error = errno;
        return path.string() + ": cannot write in " + directory.string() + " (" + Describe(error) + ")";
    }
    return {};
}

bool WritesDirectly(const fs::path& path) {
    if (NamedDescriptor(path) >= 0) return true;
    struct stat info {};
    return ::stat(Resolved(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool SameOutputFile(const fs::path& a, const fs::path& b) {
    if (NamedDescriptor(a) >= 0 || NamedDescriptor(b) >= 0) return false;
    const fs::path ra = Resolved(a), rb = Resolved(b);
    struct stat ia {}, ib {};
    const bool aExists = ::stat(ra.c_str(), &ia) == 0, bExists = ::stat(rb.c_str(), &ib) == 0;
    // Equal device and inode numbers mean one file, which covers hard links; checking the type of
    // one side is then enough.
    if (aExists && bExists) return S_ISREG(ia.st_mode) && ia.st_dev == ib.st_dev && ia.st_ino == ib.st_ino;
    if (aExists != bExists) return false;
    std::error_code ec;
    // Neither file exists, so there are no inodes to compare. The existing part of each path is
    // resolved and the rest normalised as text, which makes sub/../new.txt equal to new.txt.
    return fs::weakly_canonical(fs::absolute(ra, ec), ec) == fs::weakly_canonical(fs::absolute(rb, ec), ec);
}

// Compares each output with the outputs before it, then with each input, so the error names the
// later of two equal outputs. An input given twice is accepted.
void CheckNamedOnce(std::span<const fs::path> inputs, std::span<const fs::path> outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (SameOutputFile(outputs[j], outputs[i])) throw OutputError(outputs[i], "is named twice as an output");
        }
        for (const fs::path& input : inputs) {
            if (SameOutputFile(input, outputs[i])) throw OutputError(outputs[i], "is an input; it cannot be an output too");
        }
    }
}

}  // namespace xp
