#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "lib/text/ascii.h"
#include "pc/machine.h"

namespace pc {
namespace {

DosResult Fail(DosError error) { return DosResult{true, static_cast<std::uint16_t>(error), 0}; }
DosResult Ok(std::uint16_t ax, std::uint16_t dx = 0) { return DosResult{false, ax, dx}; }

// A name that stays inside the current directory: no drive, no separator,
// no parent reference.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == ".") return false;
    if (name.find_first_of(":\\/") != std::string_view::npos) return false;
    if (name.find("..") != std::string_view::npos) return false;
    return name.find('\0') == std::string_view::npos;
}

// The directory entry that `name` means: the exact spelling if present,
// otherwise the first (in byte order) that differs only in case, so that a
// directory holding both "bank.bnk" and "BANK.BNK" always gives the same one.
bool FindEntry(int directoryFd, std::string_view name, char (&found)[256]) {
    const int scanFd = dup(directoryFd);
    if (scanFd < 0) return false;
    DIR* dir = fdopendir(scanFd);
    if (dir == nullptr) {
        ::close(scanFd);
        return false;
    }
    bool any = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (!xp::EqualIgnoringAsciiCase(candidate, name)) continue;
        if (candidate == name) {
            std::strcpy(found, entry->d_name);
            any = true;
            break;
        }
        if (!any || std::strcmp(entry->d_name, found) < 0) std::strcpy(found, entry->d_name);
        any = true;
    }
    closedir(dir);
    return any;
}

// Closes a directory descriptor of the walk below.
class DirectoryFd {
public:
    explicit DirectoryFd(int fd) : fd_(fd) {}
    ~DirectoryFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    DirectoryFd(const DirectoryFd&) = delete;
    DirectoryFd& operator=(const DirectoryFd&) = delete;
    int get() const { return fd_; }
    void swap(DirectoryFd& other) { std::swap(fd_, other.fd_); }

private:
    int fd_;
};

// Opens `path`, relative to `directoryFd`, without blocking (a FIFO's open
// returns at once) and only beneath the directory: the host follows no link
// itself; a symbolic link is resolved here, and only while it stays inside
// (no absolute target, no ".."; a few links deep at most). A way out fails
// with EXDEV.
int OpenBeneath(int directoryFd, const std::string& path, int linksLeft = 8) {
    constexpr int kFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    if (path.empty() || path.front() == '/') {
        errno = EXDEV;
        return -1;
    }
    DirectoryFd here(::dup(directoryFd));
    std::string prefix;  // the directories walked so far, relative to directoryFd
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            errno = EXDEV;
            return -1;
        }
        if (slash == std::string::npos) {
            const int fd = ::openat(here.get(), part.c_str(), kFileFlags);
            if (fd >= 0 || errno != ELOOP) return fd;
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(here.get(), part.c_str(), target, sizeof target - 1);
            if (length <= 0 || linksLeft == 0) {
                errno = ELOOP;
                return -1;
            }
            return OpenBeneath(directoryFd, prefix + std::string(target, static_cast<std::size_t>(length)),
                               linksLeft - 1);
        }
        if (!part.empty() && part != ".") {
            DirectoryFd next(::openat(here.get(), part.c_str(), kDirectoryFlags));
            if (next.get() < 0) {
                if (errno == ELOOP || errno == ENOTDIR) errno = EXDEV;  // a linked directory: not followed
                return -1;
            }
            here.swap(next);
            prefix += part + "/";
        }
        start = slash + 1;
    }
}

// The DOS read-only attribute: no write permission bit at all. Otherwise the
// host decides whether this user may write the file.
bool HostFileWritable(int directoryFd, const char* name, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return faccessat(directoryFd, name, W_OK, AT_EACCESS) == 0;
}

}  // namespace

Dos::Dos(Machine& machine) : machine_(machine) {}

Dos::~Dos() { closeAll(); }

void Dos::powerOn() {
    closeAll();
    // The services are the calls of this class; the entry point only gives
    // INT 21h a DOS address, as programs that save and restore it expect.
    machine_.cpu().defineCodeAt(
        kDosEntry, [](Machine&, void*) {}, nullptr);
    machine_.memory().setVector(0x21, kDosEntry);
}

void Dos::setCurrentDirectory(const std::filesystem::path& directory) { directory_ = directory; }

void Dos::charge() { machine_.spend(machine_.profile().biosCallNs); }

FarPtr Dos::getVector(std::uint8_t n) {
    machine_.noteServiceCall({"int 21", "ah=35", {Byte("al", n)}});
    charge();
    return machine_.memory().vector(n);
}

void Dos::setVector(std::uint8_t n, FarPtr handler) {
    machine_.noteServiceCall({"int 21", "ah=25", {Byte("al", n), Far("ds:dx", handler)}});
    charge();
    machine_.memory().setVector(n, handler);
    machine_.noteVectorSet(n, handler);
}

DosResult Dos::open(std::string_view name, std::uint8_t accessMode) {
    machine_.noteServiceCall({"int 21", "ah=3D", {Byte("al", accessMode)}, name});
    charge();
    const std::uint8_t access = accessMode & 0x07;
    if (access > 2) return Fail(DosError::InvalidAccessCode);

    std::size_t slot = 0;
    while (slot < files_.size() && files_[slot].fd >= 0) ++slot;
    if (slot == files_.size()) return Fail(DosError::TooManyOpenFiles);

    if (!IsPlainName(name) || name.size() > 255) return Fail(DosError::FileNotFound);
    const char* directory = directory_.empty() ? "." : directory_.c_str();
    const int directoryFd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) return Fail(DosError::FileNotFound);

    DosResult result = Fail(DosError::FileNotFound);
    char entry[256] = {};
    if (FindEntry(directoryFd, name, entry)) {
        const int fd = OpenBeneath(directoryFd, entry);
        struct stat info {};
        if (fd < 0) {
            // A link out of the directory (EXDEV, ELOOP) is not found, like any other way out.
            if (errno == EACCES || errno == EPERM || errno == EISDIR) result = Fail(DosError::AccessDenied);
        } else if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            result = Fail(DosError::AccessDenied);  // a directory, FIFO or device is no file to DOS
        } else if (access != 0 && !HostFileWritable(directoryFd, entry, info)) {
            result = Fail(DosError::AccessDenied);
        } else {
            files_[slot] = OpenFile{fd, 0};
            result = Ok(static_cast<std::uint16_t>(kFirstHandle + slot));
        }
        if (fd >= 0 && result.carry) ::close(fd);
    }
    ::close(directoryFd);
    return result;
}

Dos::OpenFile* Dos::file(std::uint16_t handle) {
    if (handle < kFirstHandle || handle >= kFirstHandle + kFileSlots) return nullptr;
    OpenFile& f = files_[handle - kFirstHandle];
    return f.fd >= 0 ? &f : nullptr;
}

DosResult Dos::read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count) {
    machine_.noteServiceCall({"int 21", "ah=3F", {Word("bx", handle), Word("cx", count)}});
    charge();
    OpenFile* f = file(handle);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(f->fd, buffer + done, count - done, static_cast<off_t>(f->position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(DosError::AccessDenied);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    f->position += static_cast<std::int64_t>(done);
    machine_.spend(static_cast<Nanoseconds>(done) * kDiskByteNs);
    return Ok(static_cast<std::uint16_t>(done));
}

DosResult Dos::seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset) {
    const auto requested = static_cast<std::uint32_t>(offset);
    machine_.noteServiceCall(
        {"int 21",
         "ah=42",
         {Byte("al", origin), Word("bx", handle), Word("cx", static_cast<std::uint16_t>(requested >> 16)),
          Word("dx", static_cast<std::uint16_t>(requested))}});
    charge();
    OpenFile* f = file(handle);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    std::int64_t base = 0;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = f->position;
            break;
        case 2: {
            struct stat info {};
            if (fstat(f->fd, &info) != 0) return Fail(DosError::AccessDenied);
            base = info.st_size;
            break;
        }
        default:
            return Fail(DosError::InvalidFunction);
    }
    const std::int64_t target = base + offset;
    // Before the start of the file: refused, the position stays.
    if (target < 0) return Fail(DosError::InvalidFunction);
    f->position = target;
    // DX:AX holds 32 bits; a position past them (a host file of 4 GiB or
    // more) reads as the largest, never as its low bits.
    const auto position = static_cast<std::uint32_t>(std::min<std::int64_t>(target, 0xFFFFFFFF));
    return Ok(static_cast<std::uint16_t>(position), static_cast<std::uint16_t>(position >> 16));
}

DosResult Dos::close(std::uint16_t handle) {
    machine_.noteServiceCall({"int 21", "ah=3E", {Word("bx", handle)}});
    charge();
    OpenFile* f = file(handle);
    if (f == nullptr) return Fail(DosError::InvalidHandle);
    ::close(f->fd);
    *f = OpenFile{};
    return Ok(0);
}

void Dos::terminate(std::uint8_t code) {
    machine_.noteServiceCall({"int 21", "ah=4C", {Byte("al", code)}});
    charge();
    closeAll();
    throw ProgramExit{code};
}

std::size_t Dos::openFileCount() const {
    std::size_t n = 0;
    for (const OpenFile& f : files_) n += f.fd >= 0 ? 1 : 0;
    return n;
}

void Dos::closeAll() {
    for (OpenFile& f : files_) {
        if (f.fd >= 0) ::close(f.fd);
        f = OpenFile{};
    }
}

}  // namespace pc
