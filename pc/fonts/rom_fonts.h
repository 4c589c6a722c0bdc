// The video BIOS's character sets in code page 437 order: 256 glyphs each,
// one byte per scan line from the top, bit 7 the leftmost pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pc::fonts {

extern const std::span<const std::uint8_t> RomFont8x8;   // 256 x 8 bytes
extern const std::span<const std::uint8_t> RomFont8x14;  // 256 x 14 bytes
extern const std::span<const std::uint8_t> RomFont8x16;  // 256 x 16 bytes

}  // namespace pc::fonts
