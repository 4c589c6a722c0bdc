// The nine colour patterns: a level for each pixel of the 8 x 32 glyph area
// (index row x 8 + column), and the number of colours the T g command takes
// for each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scroller {

constexpr std::size_t kPatternCount = 9;
using ColourPattern = std::array<std::uint8_t, 256>;

const ColourPattern& PatternLevels(std::size_t pattern);
// 32, 32, 8, 8, 38, 38, 38, 38, 18.
std::uint8_t LevelCount(std::size_t pattern);

}  // namespace scroller
