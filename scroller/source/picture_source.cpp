/*
 * Converts a decoded indexed image into the picture block and its 6-bit palette block. Wrong
 * dimensions or too many palette entries throw at once, while palette faults are gathered over all
 * entries and thrown together at the end.
 */
#include "scroller/source/picture_source.h"

#include <algorithm>

#include "scroller/source/source_error.h"

namespace scroller::source {

PictureBlocks ConvertPicture(const xp::png::IndexedImage& image, const std::string& file, bool snapPalette) {
    if (image.width != scroller::kPictureWidth || image.height != scroller::kPictureHeight) {
        throw SourceError(
            file,
            "is " + std::to_string(image.width) + " x " + std::to_string(image.height) + ", the picture is 320 x 200");
    }
    // The palette block is indexed by 3 * i + c, so entry 255 ends at byte 767.
    if (image.palette.size() > 256) {
        throw SourceError(file, "the palette has " + std::to_string(image.palette.size()) + " entries, above 256");
    }
    PictureBlocks blocks;
    std::copy(image.pixels.begin(), image.pixels.end(), blocks.picture.begin());
    static constexpr const char* kNames[3] = {"red", "green", "blue"};
    SourceFaults faults(file);
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        const std::uint8_t eight[3] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
        std::string bad;
        int badCount = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const auto six = static_cast<std::uint8_t>(eight[c] >> 2);
            blocks.palette[3 * i + c] = six;
            // Expanding the shortened value must give back the original: 130 becomes 32 and
            // expands to 130, but 13 becomes 3 and expands to 12.
            if (static_cast<std::uint8_t>((six << 2) | (six >> 4)) == eight[c]) continue;
            bad += (bad.empty() ? "" : ", ") + std::string(kNames[c]) + " " + std::to_string(eight[c]);
            ++badCount;
            // Adding 127 before the division rounds to nearest: 3 gives (189 + 127) / 255 = 1,
            // where the shift gave 0.
            blocks.palette[3 * i + c] = static_cast<std::uint8_t>((eight[c] * 63 + 127) / 255);
        }
        if (bad.empty()) continue;
        // Counted in both modes, since the closing hint reports the total even when the listed
        // faults are capped.
        ++blocks.snappedEntries;
        if (!snapPalette) {
            faults.add(SourceError(file,
                                   "palette entry " + std::to_string(i) + ": " + bad +
                                       (badCount == 1 ? " is not a 6-bit value" : " are not 6-bit values") +
                                       " v stored as (v << 2) | (v >> 4)"));
        }
    }
    if (!faults.empty()) {
        std::vector<std::string> lines = faults.lines();
        lines.push_back(file + ": " + std::to_string(blocks.snappedEntries) +
                        " palette entries hold 8-bit values; build --snap-palette rounds them to 6 bits");
        throw SourceErrors(std::move(lines));
    }
    return blocks;
}

}  // namespace scroller::source
