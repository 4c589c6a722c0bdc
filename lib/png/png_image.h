// Indexed and RGB PNG files for the converters and the host's screenshots.
//
// Reading accepts only palette images (colour type 3, 1 to 8 bits per pixel,
// delivered as one byte per pixel); anything else is refused with an error
// that names the file and what is wrong, and so is a picture larger than
// kMaxPixels, before its pixels are allocated. Writing goes through
// lib/files/output_file.h, so a failed write never leaves a half-written picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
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

// At most this many pixels, and this many on a side, are read.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;
constexpr std::uint32_t kMaxSide = 1u << 15;
// At most this many bytes for any one chunk's data (a text, a profile), and
// this many text and unknown chunks kept.
constexpr std::size_t kMaxChunkBytes = std::size_t{1} << 20;
constexpr std::uint32_t kMaxAncillaryChunks = 64;

struct ImageSize {
    int width = 0;
    int height = 0;
};

// Decodes a PNG held in memory; `name` stands for it in errors. With
// `expected`, the picture must be exactly that size.
IndexedImage DecodeIndexed(std::span<const std::uint8_t> bytes, const std::string& name,
                           std::optional<ImageSize> expected);

IndexedImage ReadIndexed(const std::filesystem::path& file);
// As above, and the picture must be exactly width x height.
IndexedImage ReadIndexed(const std::filesystem::path& file, int width, int height);

// How a picture is put in its file: through the output writer (a file there
// is replaced whole), or as a new file (one there, or a link, is refused).
enum class FileMode { Replace, New };

// An 8-bit palette PNG; the palette must have 1 to 256 entries and cover every pixel.
void WriteIndexed(const std::filesystem::path& file, const IndexedImage& image, FileMode mode = FileMode::Replace);

// A truecolour PNG; rgb holds width * height triples, row-major.
void WriteRgb(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgb,
              FileMode mode = FileMode::Replace);

// width * height 0x00RRGGBB pixels, row-major: an 8-bit palette PNG when they
// use at most 256 colours (a third of the data to compress, so cheaper and
// smaller), else truecolour. Either way the file shows the same colours.
void WritePixels(const std::filesystem::path& file, int width, int height, std::span<const std::uint32_t> pixels,
                 FileMode mode = FileMode::Replace);

// Pixels still being made, row after row: ready(n) returns once the first n
// rows hold their final values. WritePixels reads no row before it is ready,
// so a picture can be written while it is made.
using RowsReady = std::function<void(int rows)>;
void WritePixels(const std::filesystem::path& file, int width, int height, std::span<const std::uint32_t> pixels,
                 FileMode mode, const RowsReady& ready);

}  // namespace xp::png
