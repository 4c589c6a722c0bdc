#include "scroller/source/picture_source.h"

#include <algorithm>

#include "scroller/source/source_error.h"

namespace scroller::source {

PictureBlocks ConvertPicture(const xp::png::IndexedImage& image, const std::string& file) {
    if (image.width != scroller::kPictureWidth || image.height != scroller::kPictureHeight) {
        throw SourceError(file, "is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                                    ", the picture is 320 x 200");
    }
    if (image.palette.size() > 256) {
        throw SourceError(file, "the palette has " + std::to_string(image.palette.size()) + " entries, above 256");
    }
    PictureBlocks blocks;
    std::copy(image.pixels.begin(), image.pixels.end(), blocks.picture.begin());
    static constexpr const char* kNames[3] = {"red", "green", "blue"};
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        const std::uint8_t eight[3] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
        for (std::size_t c = 0; c < 3; ++c) {
            const auto six = static_cast<std::uint8_t>(eight[c] >> 2);
            if (static_cast<std::uint8_t>((six << 2) | (six >> 4)) != eight[c]) {
                throw SourceError(file, "palette entry " + std::to_string(i) + ": " + kNames[c] + " " +
                                            std::to_string(eight[c]) +
                                            " is not a 6-bit value v stored as (v << 2) | (v >> 4)");
            }
            blocks.palette[3 * i + c] = six;
        }
    }
    return blocks;
}

}  // namespace scroller::source
