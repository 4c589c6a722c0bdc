// The intro's built-in visual data, built from intro/data/art and
// scroll_text.txt by xp_sprite and embedded.
#pragma once

#include <cstdint>
#include <span>

namespace intro::data {

// IntroPalette: 256 entries of red, green, blue (0-63); entry 0 black, 255 white.
extern const std::span<const std::uint8_t> IntroPaletteBytes;

// Sprite block 1, scene 1: the foreground figures (90 x 49), then the
// background's left and right halves (160 x 200 each).
extern const std::span<const std::uint8_t> SpriteBlock1Bytes;
// Sprite block 2, scene 2: the title picture's left (158 x 151) and right
// (162 x 151) parts, then the strip frame's left (158 x 49) and right (162 x 49).
extern const std::span<const std::uint8_t> SpriteBlock2Bytes;
// Sprite block 3, the scroll line's font: 28 glyphs 50 rows high, a-z, hyphen, space.
extern const std::span<const std::uint8_t> FontBlockBytes;

// The scroll text: section 1 (307 characters), section 2 (490), a zero byte.
extern const std::span<const std::uint8_t> ScrollTextBytes;

}  // namespace intro::data
