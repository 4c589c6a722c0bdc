// The end picture built in: converted from endpic.png (beside this header) by
// xp_endpic at build time.
#pragma once

#include <cstdint>
#include <span>

namespace endpic::data {

// `EndPicturePalette`: 256 entries of red, green, blue, 6-bit; 0-15 the
// standard VGA colours, 255 white.
extern const std::span<const std::uint8_t> EndPicturePalette;
// `EndPictureData`: the picture's run-length stream, exactly 64,000 pixels.
extern const std::span<const std::uint8_t> EndPictureData;

}  // namespace endpic::data
