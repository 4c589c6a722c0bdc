#include "scroller/data/content_sets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "scroller/data/content_data.h"

namespace scroller {
namespace {

namespace fs = std::filesystem;

template <std::size_t N>
void ZeroFilled(std::array<std::uint8_t, N>& block, std::span<const std::uint8_t> bytes) {
    block.fill(0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), block.begin());
}

// Closes the descriptor on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The file's bytes, at most `limit` + 1 of them (one more than a block holds
// tells that the file is too long without reading all of it). Empty optional
// when there is no such file.
std::optional<std::vector<std::uint8_t>> ReadBlockFile(const fs::path& file, std::size_t limit) {
    // Non-blocking, so that a FIFO of that name cannot hold the start-up.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw ContentError(file.string() + ": cannot open (" + std::strerror(errno) + ")");
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw ContentError(file.string() + ": not a regular file");
    }
    std::vector<std::uint8_t> bytes(limit + 1);
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ContentError(file.string() + ": read failed (" + std::strerror(errno) + ")");
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

Content WithBlocks(const Content& base, std::span<const data::EmbeddedBlock> blocks, const std::string& setName) {
    Content content = base;
    for (const data::EmbeddedBlock& b : blocks) ReplaceBlock(content, b.block, b.bytes, setName + "/" + std::string(BlockFileName(b.block)));
    return content;
}

}  // namespace

void ReplaceBlock(Content& content, Block block, std::span<const std::uint8_t> bytes, const std::string& source) {
    if (const std::string fault = BlockFault(block, bytes); !fault.empty()) throw ContentError(source + ": " + fault);
    switch (block) {
        case Block::kConfig:
            content.config = DecodeEngineConfig(bytes.first<kConfigBytes>());
            break;
        case Block::kScript:
            ZeroFilled(content.script, bytes);
            break;
        case Block::kTune:
            ZeroFilled(content.tune, bytes);
            break;
        case Block::kFonts:
            ZeroFilled(content.fonts, bytes);
            break;
        case Block::kPalette:
            ZeroFilled(content.palette, bytes);
            break;
        case Block::kPicture:
            ZeroFilled(content.picture, bytes);
            break;
    }
}

const Content& BuiltinContent() {
    static const Content builtin = [] {
        Content c;
        c.config = BuiltinEngineConfig();
        constexpr std::string_view kEnd = "[END]";
        std::copy(kEnd.begin(), kEnd.end(), c.script.begin());
        return WithBlocks(c, data::BuiltinPictureBlocks(), std::string(kBuiltinSet));
    }();
    return builtin;
}

const Content& ShowcaseContent() {
    static const Content showcase = WithBlocks(BuiltinContent(), data::ShowcaseBlocks(), std::string(kShowcaseSet));
    return showcase;
}

Content LoadContentDirectory(const fs::path& directory, const Content& base) {
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        throw ContentError(directory.string() + ": no such content set (names: " + std::string(kBuiltinSet) + ", " +
                           std::string(kShowcaseSet) + "; or a directory)");
    }
    Content content = base;
    for (const Block block : kBlocks) {
        const fs::path file = directory / BlockFileName(block);
        if (const auto bytes = ReadBlockFile(file, BlockMaxBytes(block))) {
            if (bytes->size() > BlockMaxBytes(block)) {
                throw ContentError(file.string() + ": longer than the block's " + std::to_string(BlockMaxBytes(block)) +
                                   " bytes");
            }
            ReplaceBlock(content, block, *bytes, file.string());
        }
    }
    return content;
}

Content SelectContent(std::string_view nameOrDirectory) {
    if (nameOrDirectory == kBuiltinSet) return BuiltinContent();
    if (nameOrDirectory == kShowcaseSet) return ShowcaseContent();
    return LoadContentDirectory(fs::path(std::string(nameOrDirectory)), BuiltinContent());
}

}  // namespace scroller
