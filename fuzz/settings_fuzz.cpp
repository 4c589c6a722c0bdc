// The settings file and the command line together, as a program reads them:
// the bytes up to the first NUL are command-line words (one a line), the rest
// is the settings file. Whatever they are, the parse gives options or one
// line of error; and options written by --write-config read back the same.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "host/settings_file.h"

namespace {

// The text as a file in memory, named by its descriptor; closed by the destructor.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view text) : fd_(::memfd_create("settings", MFD_CLOEXEC)) {
        if (fd_ < 0) __builtin_trap();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
            if (n <= 0) __builtin_trap();
            done += static_cast<std::size_t>(n);
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

host::CommandLine Parse(std::vector<std::string> words, const std::string& settings) {
    words.insert(words.end(), {"--config", settings});
    const std::vector<std::string_view> args(words.begin(), words.end());
    return host::ParseCommandLine(args, "intro");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    std::vector<std::string> words;
    if (nul != std::string_view::npos) {
        std::string_view line = input.substr(0, nul);
        while (!line.empty() && words.size() < 16) {
            const std::size_t end = line.find('\n');
            words.emplace_back(line.substr(0, end));
            line = end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
        }
    }
    const MemoryFile settings(nul == std::string_view::npos ? input : input.substr(nul + 1));
    const host::CommandLine first = Parse(words, settings.path());
    if (first.action == host::CommandLine::Action::Error) {
        if (first.error.empty() || first.error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    if (first.action != host::CommandLine::Action::Run && first.action != host::CommandLine::Action::WriteSettings) {
        return 0;
    }
    std::string written;
    try {
        written = host::SettingsText(first.options, "intro");
    } catch (const std::runtime_error&) {
        return 0;  // a value with a line break: refused by --write-config
    }
    const MemoryFile rewritten(written);
    const host::CommandLine second = Parse({}, rewritten.path());
    if (second.action != host::CommandLine::Action::Run) __builtin_trap();
    if (!(second.options == first.options)) __builtin_trap();
    return 0;
}
