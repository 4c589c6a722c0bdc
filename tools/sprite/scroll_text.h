// The intro's scroll text: two sections, one a line, of the 28 characters the
// font has (a-z, hyphen, space), with the lengths and the leading and trailing
// spaces that the two scenes rely on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace xp::sprite {

struct TextSection {
    int length;
    int leadingSpaces;
    int trailingSpaces;
};

// Section 1 for scene 1, section 2 for scene 2.
inline constexpr TextSection kScrollSections[] = {{307, 8, 7}, {490, 7, 1}};

// The sections' characters one after the other, then a zero byte. Throws
// InputError naming the file, line and column of the first fault.
std::vector<std::uint8_t> ReadScrollText(const std::filesystem::path& file);

}  // namespace xp::sprite
