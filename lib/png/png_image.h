// Indexed and RGB PNG files for the converters and the host's screenshots.
//
// Reading accepts only palette images (colour type 3, 1 to 8 bits per pixel,
// delivered as one byte per pixel); anything else is refused with an error
// that names the file and what is wrong. Writing goes to FILE.tmp first and is
// renamed into place, so a failed write never leaves a half-written picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

namespace xp::png {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // palette indexes, row-major, width * height
    std::vector<Rgb> palette;          // the PLTE entries, 1 to 256

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Every error of this library: what() is one line, "FILE: what is wrong".
class PngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

IndexedImage ReadIndexed(const std::filesystem::path& file);
// As above, and the picture must be exactly width x height.
IndexedImage ReadIndexed(const std::filesystem::path& file, int width, int height);

// An 8-bit palette PNG; the palette must have 1 to 256 entries and cover every pixel.
void WriteIndexed(const std::filesystem::path& file, const IndexedImage& image);

// A truecolour PNG; rgb holds width * height triples, row-major.
void WriteRgb(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace xp::png
