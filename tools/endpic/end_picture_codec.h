// The end screen's picture: `EndPicturePalette` (256 entries of 6-bit red,
// green, blue) and `EndPictureData`, its run-length pixel stream.
//
// The stream has no header, no size and no rows; it is read from its first
// byte until 64,000 pixels are out. Each step reads one byte b:
//
//   b = 00h-C0h   one pixel of colour b                          1 byte
//   b = C1h-FFh   b - C0h pixels (1-63) of the colour that       2 bytes
//                 follows in the next byte
//
// So colours C1h-FFh exist only inside runs (count 1 where one stands alone).
// The encoder writes runs wherever they make the stream shorter, never lets
// a run cross from one row into the next, and ends exactly at the 64,000th
// pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/png/png_image.h"

namespace xp::endpic {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;
constexpr std::uint8_t kLastLiteral = 0xC0;       // bytes above it start a run
constexpr int kLongestRun = 0xFF - kLastLiteral;  // 63

using Palette = std::array<std::uint8_t, 768>;  // red, green, blue per entry, 0-63 each

// The 16 colours of the default VGA palette, entries 0-15 of every end picture.
extern const std::array<std::array<std::uint8_t, 3>, 16> kStandardColours;

// The 8-bit PNG form of a 6-bit component.
constexpr std::uint8_t ToEightBit(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// The palette of an end picture PNG as 6-bit values, or what is wrong with it
// (one phrase, no file name): fewer or more than 256 entries, a component that
// is not the 8-bit form of a 6-bit value, entries 0-15 other than the standard
// colours, entry 255 other than (63, 63, 63).
struct PaletteCheck {
    Palette palette{};
    std::string fault;  // empty when the palette is good
};
PaletteCheck CheckPalette(std::span<const png::Rgb> entries);

// The stream of a 320 x 200 picture of colour indexes (row after row).
std::vector<std::uint8_t> EncodeEndPicture(std::span<const std::uint8_t, kPixels> pixels);

// The 64,000 pixels of a stream, or what is wrong with it: it ends before the
// last pixel, a run would pass the last pixel, or bytes follow it.
struct DecodedPicture {
    std::vector<std::uint8_t> pixels;  // kPixels when fault is empty
    std::string fault;
};
DecodedPicture DecodeEndPicture(std::span<const std::uint8_t> stream);

}  // namespace xp::endpic
