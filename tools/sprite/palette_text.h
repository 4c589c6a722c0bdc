// IntroPalette from its text sources: lines "INDEX RED GREEN BLUE" with 6-bit
// components, '#' starting a comment. Entries no file names are black.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace xp::sprite {

using Palette = std::array<std::uint8_t, 768>;  // red, green, blue per entry, 0-63 each

// Bad input; what() is one line naming the file (and line) and the fault.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A whole input file (a regular file only, without blocking); throws InputError.
std::vector<std::uint8_t> ReadSourceFile(const std::filesystem::path& file);

// Merges the files in order. An entry named twice, a component above 63 or
// an index above 255 is an error; so is an entry 0 other than black or an
// entry 255 other than white, which the intro relies on.
Palette MergePaletteFiles(std::span<const std::filesystem::path> files);

// A 768-byte palette binary as MergePaletteFiles writes it.
Palette ReadPaletteBinary(const std::filesystem::path& file);

// The 8-bit PNG form of a 6-bit component, as the art's palettes store it.
constexpr std::uint8_t ToEightBit(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

}  // namespace xp::sprite
