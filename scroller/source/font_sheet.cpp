/*
 * Turns a decoded font sheet into the packed bytes of a font block. The sheet's size and the
 * font's height are checked first, because the pixel reads and the array index below depend on
 * them. Each cell row then becomes one byte, which is stored or, below the font's height, required
 * to be empty.
 */
#include "scroller/source/font_sheet.h"

#include "scroller/source/source_error.h"

namespace scroller::source {

std::array<std::uint8_t, scroller::kFontBytes> PackFontSheet(const xp::png::IndexedImage& sheet, int height,
                                                             const std::string& file) {
    if (sheet.width != kSheetWidth || sheet.height != kSheetHeight) {
        throw SourceError(
            file,
            "is " + std::to_string(sheet.width) + " x " + std::to_string(sheet.height) + ", a font sheet is 128 x 256");
    }
    // With at most 16 rows the last index is 255 * 16 + 15 = 4095; a greater height would run past
    // the array.
    if (height > kCellHeight) {
        throw SourceError(file, "the font table gives this font height " + std::to_string(height) + ", above 16");
    }
    std::array<std::uint8_t, scroller::kFontBytes> font{};
    for (int ch = 0; ch < 256; ++ch) {
        // For 'A' (65) this gives column 1, row 4: left 8, top 64.
        const int left = ch % 16 * kCellWidth, top = ch / 16 * kCellHeight;
        for (int row = 0; row < kCellHeight; ++row) {
            std::uint8_t bits = 0;
            for (int x = 0; x < kCellWidth; ++x) {
                if (sheet.at(left + x, top + row) != 0) bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
            }
            // A 14-row font fills 256 * 14 = 3584 bytes and the rest stay 0.
            if (row < height) {
                font[static_cast<std::size_t>(ch * height + row)] = bits;
            } else if (bits != 0) {
                throw SourceError(file,
                                  "glyph " + std::to_string(ch) + " (cell row " + std::to_string(ch / 16) +
                                      ", column " + std::to_string(ch % 16) + ") has pixels in its row " +
                                      std::to_string(row) + ", below the font's height " + std::to_string(height) +
                                      " in the font table");
            }
        }
    }
    return font;
}

}  // namespace scroller::source
