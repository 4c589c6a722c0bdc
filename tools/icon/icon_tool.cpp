/*
 * Cuts a square out of an indexed picture and enlarges it into RGB pixels. Run reads the picture,
 * parses the numbers, has CutIcon check and build the pixels, and writes the PNG last, so a
 * refused square or factor writes nothing.
 */
#include "tools/icon/icon_tool.h"

#include <charconv>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace xp::icon {
namespace {

// from_chars takes no leading blank or plus sign, and the end check refuses trailing text such as
// "12x". A minus sign does parse, so negative values are left for CutIcon to refuse.
int Number(std::string_view text, const char* what) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument(std::string(what) + ": '" + std::string(text) + "' is not a whole number");
    }
    return value;
}

}  // namespace

std::vector<std::uint8_t> CutIcon(const png::IndexedImage& picture, Square square, int factor) {
    if (factor < 1) throw std::invalid_argument("the factor must be at least 1");
    if (square.side < 1 || square.left < 0 || square.top < 0 || square.left + square.side > picture.width ||
        square.top + square.side > picture.height) {
        throw std::invalid_argument("the square is not inside the " + std::to_string(picture.width) + "x" +
                                    std::to_string(picture.height) + " picture");
    }
    const int size = square.side * factor;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Integer division repeats each source pixel: with factor 2, x = 0, 1, 2, 3 reads
            // columns 0, 0, 1, 1 of the square.
            const std::uint8_t index = picture.at(square.left + x / factor, square.top + y / factor);
            // A pixel whose index lies past the end of the palette becomes black instead of
            // reading outside it.
            const png::Rgb colour = index < picture.palette.size() ? picture.palette[index] : png::Rgb{};
            rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
        }
    }
    return rgb;
}

int Run(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() != 6) {
        std::cerr << "usage: xp_icon PICTURE.png LEFT TOP SIDE FACTOR ICON.png\n"
                     "Cuts the SIDE x SIDE square at LEFT,TOP out of an indexed picture and writes it\n"
                     "enlarged FACTOR times, each pixel a FACTOR x FACTOR block.\n";
        return 2;
    }
    try {
        const png::IndexedImage picture = png::ReadIndexed(std::string(args[0]));
        const Square square{Number(args[1], "LEFT"), Number(args[2], "TOP"), Number(args[3], "SIDE")};
        const int factor = Number(args[4], "FACTOR");
        const std::vector<std::uint8_t> rgb = CutIcon(picture, square, factor);
        png::WriteRgb(std::string(args[5]), square.side * factor, square.side * factor, rgb);
        return 0;
    } catch (const std::invalid_argument& e) {
        std::cerr << "xp_icon: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "xp_icon: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace xp::icon
