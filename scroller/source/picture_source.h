// picture.png: the full-screen picture and its palette, an indexed PNG of
// 320 x 200 pixels whose palette components are the 8-bit form
// (v << 2) | (v >> 4) of 6-bit values v.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lib/png/png_image.h"
#include "scroller/content.h"

namespace scroller::source {

struct PictureBlocks {
    std::array<std::uint8_t, scroller::kPictureBytes> picture{};
    std::array<std::uint8_t, scroller::kPaletteBytes> palette{};  // entries the PNG lacks are 0
    std::size_t snappedEntries = 0;                               // entries with a component rounded to 6 bits
};

// Throws SourceErrors naming the file and every entry (up to the cap) with a
// component that is not a 6-bit value in its 8-bit form; with `snapPalette`
// such components are rounded to the nearest 6-bit value instead (an 8-bit
// palette, as a converter writes one) and counted.
PictureBlocks ConvertPicture(const xp::png::IndexedImage& image, const std::string& file, bool snapPalette = false);

}  // namespace scroller::source
