#include "scroller/colour_patterns.h"

namespace scroller {
namespace {

// Level at glyph-area row r (0-31) and column c (0-7).
constexpr int Level(std::size_t pattern, int r, int c) {
    switch (pattern) {
        case 0:
            return 31 - r;  // vertical, 31 at the top
        case 1:
            return r;
        case 2:
            return c;  // horizontal, 0 at the left
        case 3:
            return 7 - c;
        case 4:
            return r + c;  // diagonals, rising to the lower right ...
        case 5:
            return r + 7 - c;  // ... lower left
        case 6:
            return 31 - r + c;  // ... upper right
        case 7:
            return 38 - r - c;  // ... upper left
        default: {              // 0 on the two middle rows and columns, rising toward the edges
            const int d = r <= 15 ? 15 - r : r - 16;
            const int e = c <= 3 ? 3 - c : c - 4;
            return d + e;
        }
    }
}

constexpr std::array<ColourPattern, kPatternCount> MakePatterns() {
    std::array<ColourPattern, kPatternCount> patterns{};
    for (std::size_t p = 0; p < kPatternCount; ++p) {
        for (int r = 0; r < 32; ++r) {
            for (int c = 0; c < 8; ++c)
                patterns[p][static_cast<std::size_t>(r * 8 + c)] = static_cast<std::uint8_t>(Level(p, r, c));
        }
    }
    return patterns;
}

constexpr std::array<ColourPattern, kPatternCount> kPatterns = MakePatterns();
constexpr std::array<std::uint8_t, kPatternCount> kLevelCounts{32, 32, 8, 8, 38, 38, 38, 38, 18};

}  // namespace

const ColourPattern& PatternLevels(std::size_t pattern) { return kPatterns[pattern]; }
std::uint8_t LevelCount(std::size_t pattern) { return kLevelCounts[pattern]; }

}  // namespace scroller
