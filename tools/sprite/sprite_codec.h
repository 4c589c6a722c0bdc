// The intro's run-length sprite format, encoded from and decoded to pixels.
//
//   sprite:  width (1 byte, 1-255), height (1 byte, 1-255), then height rows
//   row:     runs whose counts add up to exactly width
//   run:     code (0 skip, 1 literal, 2 repeat), count n (1-255), then
//            nothing (skip), n pixel bytes (literal) or one pixel byte (repeat)
//
// Sprites of a block follow each other without gaps or lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace xp::sprite {

// Glyphs use skip and literal runs only (the clipped blit knows no repeat);
// pictures use all three, with a repeat wherever it makes the sprite shorter.
enum class Mode { Glyph, Picture };

// A rectangle of palette indexes, row-major.
struct PixelArea {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

struct RunCounts {
    int skip = 0;
    int literal = 0;
    int repeat = 0;
};

struct DecodedSprite {
    PixelArea area;  // pixels that skip runs pass over hold the decode's transparent index
    RunCounts runs;
    std::size_t offset = 0;  // where the sprite starts in its block
    std::size_t bytes = 0;
};

// Malformed sprite data; what() says where.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends one sprite. Pixels equal to `transparent` become skip runs. The area
// must be 1 to 255 pixels in each direction.
void EncodeSprite(const PixelArea& area, Mode mode, std::optional<std::uint8_t> transparent,
                  std::vector<std::uint8_t>& out);

// Decodes every sprite of a block; the block must end exactly after its last sprite.
std::vector<DecodedSprite> DecodeBlock(std::span<const std::uint8_t> block, std::uint8_t transparent);

}  // namespace xp::sprite
