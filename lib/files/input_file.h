// Input files of the converters: read whole, only when the name is a regular
// file (a directory, device or FIFO is refused without blocking), and only up
// to a size the caller can take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace xp {

// what() is one line, "PATH: what is wrong"; reason() is what is wrong.
class InputError : public std::runtime_error {
public:
    InputError(const std::filesystem::path& path, const std::string& reason)
        : std::runtime_error(path.string() + ": " + reason), reason_(reason) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Larger than any source or image of this project by far.
constexpr std::size_t kMaxInputBytes = std::size_t{64} << 20;

std::vector<std::uint8_t> ReadInputFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxInputBytes);

}  // namespace xp
