/*
 * Reads a whole regular file into memory under a size limit. The type and stated size are checked
 * on the open descriptor, so they belong to the very file that is then read. The buffer may grow
 * to one byte past the limit, which is how an oversized file shows itself. Failures of the system
 * calls and refused files are thrown as InputError.
 */
#include "lib/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace xp {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what) { throw InputError(path, what); }

// Closes the descriptor on every way out, including a throw from Fail. Copying is disabled because
// two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<std::uint8_t> ReadInputFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Non-blocking, so that a FIFO's open returns at once; fstat then refuses it.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) Fail(path, std::string("cannot open (") + std::strerror(errno) + ")");
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) Fail(path, std::string("cannot open (") + std::strerror(errno) + ")");
    if (S_ISDIR(info.st_mode)) Fail(path, "is a directory");
    if (!S_ISREG(info.st_mode)) Fail(path, "is not a regular file");
    // Read to the end rather than to st_size: files under /proc say 0 and
    // still hold bytes, and a file may grow while it is read.
    const auto stated = static_cast<std::uint64_t>(info.st_size);
    if (stated > maxBytes) {
        Fail(path, "too large (" + std::to_string(stated) + " bytes, at most " + std::to_string(maxBytes) + ")");
    }
    // The spare byte lets the end be seen without growing: a 3-byte file fills 3 of 4 bytes, and
    // the next read returns 0.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stated) + 1);
    std::size_t done = 0;
    for (;;) {
        // Room must be made before reading, as a read of zero bytes also returns 0 and would pass
        // for the end. With a stated size of 0 and a limit of 16, the buffer grows from 1 to 17;
        // once those are full the file is too large.
        if (done == bytes.size()) {
            if (bytes.size() > maxBytes) Fail(path, "too large (more than " + std::to_string(maxBytes) + " bytes)");
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(4096, bytes.size() * 2)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(path, std::string("read error (") + std::strerror(errno) + ")");
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done > maxBytes) Fail(path, "too large (more than " + std::to_string(maxBytes) + " bytes)");
    bytes.resize(done);
    return bytes;
}

}  // namespace xp
