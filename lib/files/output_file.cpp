/*
 * Sorts each path into one of two routes, an own temporary file that is renamed into place or a
 * descriptor written directly, and carries the bytes along it. The constructor makes that choice
 * once. From then on an empty temporary_ means the direct route and a negative fd_ means that the
 * output is closed, and the other methods go by these two fields. Writes come first, then one
 * commit(); every other way out ends in discard(). The free functions that check paths share the
 * constructor's name and link resolution, so they judge the same file that it would open.
 */
#include "lib/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <utility>

namespace xp {
namespace fs = std::filesystem;
namespace {

std::string Describe(int error) { return std::strerror(error); }

// The descriptor a path names directly (- and /dev/stdout, /dev/fd/3, ...), or -1.
int NamedDescriptor(const fs::path& path) {
    const std::string text = path.lexically_normal().string();
    if (text == "-") return 1;  // as most tools take it; a file of that name is ./-
    if (text == "/dev/stdin") return 0;
    if (text == "/dev/stdout") return 1;
    if (text == "/dev/stderr") return 2;
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (!text.starts_with(prefix)) continue;
        int fd = -1;
        const char* begin = text.data() + prefix.size();
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(begin, end, fd);
        // The whole rest must be a number: /dev/fd/3 gives 3, while /dev/fd/3x and /dev/fd/ fall
        // through and are treated as ordinary paths.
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
        if (!fs::is_symlink(fs::symlink_status(file, ec)) || ec) break;
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) break;
        // A relative target counts from the link's own directory, not the working directory:
        // d/link.txt pointing to real/out.txt becomes d/real/out.txt.
        file = target.is_absolute() ? target : (file.parent_path() / target).lexically_normal();
    }
    return file;
}

fs::path DirectoryOf(const fs::path& file) {
    const fs::path parent = file.parent_path();
    // A bare file name has an empty parent, which the system calls would not accept as a
    // directory.
    return parent.empty() ? fs::path(".") : parent;
}

constexpr std::size_t kMaxNameBytes = 255;

// A name beside `target` that nothing else uses: ".NAME.PID.TAG.tmp", the
// process's id in it so that the next run can tell a killed run's
// temporary. NAME is cut (at a character's start) to keep within a file
// name's 255 bytes.
fs::path TemporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    // The counter gives each call in the process another seed, so a retry after a name collision
    // does not draw from the same start again.
    std::minstd_rand random(seed ^ (static_cast<unsigned>(getpid()) << 8) ^ counter.fetch_add(1));
    char tag[16];
    const unsigned value = static_cast<unsigned>(random());
    // Base 36 gives lower-case letters and digits only, which is what TemporaryOwner() accepts as
    // a tag. The two must change together, or the sweep no longer knows its own files.
    const auto [end, ec] = std::to_chars(tag, tag + sizeof tag, value, 36);
    const std::string tail = "." + std::to_string(getpid()) + "." + std::string(tag, end) + ".tmp";
    std::string name = target.filename().string();
    // The 1 is the leading dot. With process id 12345 and a six-character tag the tail takes 17
    // bytes, so 237 remain for the name: 1 + 237 + 17 = 255.
    const std::size_t room = kMaxNameBytes - 1 - tail.size();
    if (name.size() > room) {
        // name[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte
        // (10xxxxxx) the cut would split a character, so it moves back to that character's first
        // byte.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return DirectoryOf(target) / ("." + name + tail);
}

bool AllDigits(std::string_view text, bool base36) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(base36 && c >= 'a' && c <= 'z')) return false;
    }
    return true;
}

// The process id in a temporary's name, ".NAME.PID.TAG.tmp"; 0 for another name.
pid_t TemporaryOwner(std::string_view name) {
    // Taken apart from the right, since NAME may hold dots itself: .run.wav.123.k3x9.tmp loses
    // .tmp, then the tag k3x9, and leaves 123 after the last dot.
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return 0;
    name.remove_suffix(4);
    const std::size_t tagDot = name.rfind('.');
    if (tagDot == std::string_view::npos || !AllDigits(name.substr(tagDot + 1), true)) return 0;
    name = name.substr(0, tagDot);
    const std::size_t pidDot = name.rfind('.');
    // A dot at position 0 is the leading one, so there is no NAME before the number and the file
    // is not one of ours.
    if (pidDot == std::string_view::npos || pidDot == 0 || !AllDigits(name.substr(pidDot + 1), false)) return 0;
    long pid = 0;
    const std::string_view digits = name.substr(pidDot + 1);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // Zero and negative ids must not get through, because kill() takes them as process groups
    // rather than as one process.
    return ec == std::errc() && pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// Temporaries in `directory` of runs whose process is gone (killed before
// they could remove them): our own regular files only. Once per directory
// and process.
void SweepTemporaries(const fs::path& directory) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    std::error_code ec;
    // Canonical, so that two spellings of one directory share one entry in the set.
    const std::string key = fs::weakly_canonical(fs::absolute(directory, ec), ec).string();
    {
        const std::lock_guard lock(mutex);
        // The entry is made before the sweep, and the lock covers only the set. A second thread
        // therefore goes on at once and does not wait for the directory to be read.
        if (!swept.insert(key).second) return;
    }
    // The entries are examined and removed relative to this descriptor, so they stay in the
    // directory that was opened even if its path is renamed meanwhile.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name);
        if (owner == 0 || owner == ::getpid()) continue;
        // Signal 0 delivers nothing and only asks whether the process exists. Just ESRCH proves it
        // gone; EPERM means that it runs under another user.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to know
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Loops because write() may take fewer bytes than asked, as pipes do. On false, errno holds the
// reason, which callers report; an empty input succeeds without a call.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, and the caller would report a stale one.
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
    if (const int named = NamedDescriptor(path_); named >= 0) {
        // A duplicate shares the original's file position, and closing it leaves the process's own
        // descriptor open. The 3 keeps it clear of the standard descriptors.
        fd_ = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) fail("cannot write", errno);
        return;
    }
    target_ = Resolved(path_);
    struct stat info {};
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) fail("is a directory", EISDIR);
    if (exists && !S_ISREG(info.st_mode)) {
        // Neither O_CREAT nor O_TRUNC: the node exists already and is only written to. O_NOCTTY
        // keeps a terminal from becoming the controlling one.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) fail("cannot open", errno);
        return;
    }
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    SweepTemporaries(DirectoryOf(target_));
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = TemporaryName(target_);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a taken name is worth another try; a missing directory or denied permission would
        // fail the same way each time.
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int error = errno;
        // Cleared before fail(), whose discard() would otherwise unlink a name that this object
        // did not create.
        temporary_.clear();
        fail("cannot create a file in " + DirectoryOf(target_).string(), error);
    }
    // An existing file keeps its permissions (the umask applies to new ones).
    if (exists) ::fchmod(fd_, mode);
}

OutputFile::~OutputFile() { discard(); }

// May run any number of times: both fields are reset, so after commit() or an earlier failure it
// does nothing.
void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

void OutputFile::fail(const std::string& what, int error) {
    // Needed here because a constructor that throws gets no destructor call, which would leave the
    // descriptor and the temporary behind. The error comes in as a value, since these calls may
    // change errno.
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

void OutputFile::rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!canRewrite()) throw OutputError(path_, "cannot go back in a device or pipe");
    // The current position is kept and restored, so later writes continue at the end: after 8
    // bytes, a rewrite of 4 at offset 0 returns to 8.
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < 0 || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail("seek error", errno);
    write(bytes);
    if (::lseek(fd_, end, SEEK_SET) < 0) fail("seek error", errno);
}

void OutputFile::commit() {
    if (fd_ < 0) throw OutputError(path_, "finished twice");
    // Given up before close(), so that the destructor cannot close the same number again, even
    // when close() reports an error.
    const int fd = std::exchange(fd_, -1);
    // Some file systems report a failed write only here, so this is checked before the old file is
    // replaced.
    if (::close(fd) != 0) {
        const int error = errno;
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
        throw OutputError(path_, "write error (" + Describe(error) + ")");
    }
    if (temporary_.empty()) return;
    // Both names lie in one directory, so this stays within one file system and readers see either
    // the old file or the whole new one.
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

std::string CheckOutputPath(const fs::path& path) {
    if (path.empty()) return "an output needs a file name";
    if (NamedDescriptor(path) >= 0) return {};
    const fs::path target = Resolved(path);
    struct stat info {};
    // A failed stat is no error yet, as the file may be new. A regular file's own permissions are
    // not asked about, because the rename needs rights in the directory instead.
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return path.string() + ": is a directory";
        if (!S_ISREG(info.st_mode)) {
            if (::access(target.c_str(), W_OK) == 0) return {};
            const int error = errno;
            return path.string() + ": cannot write (" + Describe(error) + ")";
        }
    }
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

std::optional<std::string> OutputIdentity(const fs::path& path) {
    if (NamedDescriptor(path) >= 0) return std::nullopt;
    const fs::path resolved = Resolved(path);
    struct stat info {};
    if (::stat(resolved.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return std::nullopt;
        // Device and inode number are equal for all hard links of a file. The words "file" and
        // "name" keep the two kinds of identity from ever matching each other.
        return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    std::error_code ec;
    return "name " + fs::weakly_canonical(fs::absolute(resolved, ec), ec).string();
}

bool SameOutputFile(const fs::path& a, const fs::path& b) {
    const std::optional<std::string> ia = OutputIdentity(a);
    // Without the first test two devices would count as the same, since two empty optionals
    // compare equal.
    return ia && ia == OutputIdentity(b);
}

void CheckNamedOnce(std::span<const fs::path> inputs, std::span<const fs::path> outputs) {
    // Sets of identities need one lookup for each name, where comparing pairs would stat the files
    // again and again.
    std::set<std::string> inputFiles;
    for (const fs::path& input : inputs) {
        if (std::optional<std::string> id = OutputIdentity(input)) inputFiles.insert(std::move(*id));
    }
    std::set<std::string> outputFiles;
    for (const fs::path& output : outputs) {
        const std::optional<std::string> id = OutputIdentity(output);
        if (!id) continue;
        if (inputFiles.contains(*id)) throw OutputError(output, "is an input; it cannot be an output too");
        if (!outputFiles.insert(*id).second) throw OutputError(output, "is named twice as an output");
    }
}

void WriteNewFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // Written in place without a temporary, so the name is visible while the bytes arrive. O_EXCL
    // also refuses a link, even a dangling one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        throw OutputError(
            path, (error == EEXIST ? "already exists" : "cannot create") + std::string(" (") + Describe(error) + ")");
    }
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    const int writeError = errno;
    // close() stands first so that it runs after a failed write too. It may overwrite errno, hence
    // the copy taken before it.
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(path.c_str());
        throw OutputError(path, "write error (" + Describe(error) + ")");
    }
}

}  // namespace xp
