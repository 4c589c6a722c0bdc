// fonts/fontN.png: one built-in font drawn as a sheet of 16 x 16 cells of
// 8 x 16 pixels (character code = cell row x 16 + cell column); palette
// index 0 is background, any other a set pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lib/png/png_image.h"
#include "scroller/content.h"

namespace scroller::source {

constexpr int kSheetWidth = 128, kSheetHeight = 256;
constexpr int kCellWidth = 8, kCellHeight = 16;

// The font's block: glyph ch in `height` bytes at ch x height, one byte per
// row from the top of its cell, bit 7 the leftmost pixel. A set pixel below
// the height (which would be lost) or a height above 16 is an error naming
// the file.
std::array<std::uint8_t, scroller::kFontBytes> PackFontSheet(const xp::png::IndexedImage& sheet, int height,
                                                             const std::string& file);

}  // namespace scroller::source
