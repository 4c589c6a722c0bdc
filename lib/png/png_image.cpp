#include "lib/png/png_image.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "lib/files/input_file.h"
#include "lib/files/output_file.h"

namespace xp::png {
namespace {

// libpng reports errors by longjmp. Each call that may fail runs inside a
// small function holding only trivial locals, so no C++ destructor is skipped.
struct ErrorState {
    char message[256] = {};
};

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

[[noreturn]] void Fail(const std::string& name, const std::string& what) { throw PngError(name + ": " + what); }

// Bytes in memory as libpng's input and output.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (reader->bytes.size() - reader->at < length) png_error(png, "file ends early");
    std::memcpy(out, reader->bytes.data() + reader->at, length);
    reader->at += length;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png))
        ->insert(static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png))->end(), data, data + length);
}

void FlushNothing(png_structp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int paletteCount = 0;
    png_colorp palette = nullptr;
};

std::uint32_t Be32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The chunks' declared lengths against what the file holds and what a chunk
// may take, before libpng allocates for them: it gives a text chunk what its
// length says (a 141-byte file could ask for 2 GiB). Empty when they fit.
std::string ChunkFault(std::span<const std::uint8_t> bytes) {
    std::size_t at = 8;
    while (bytes.size() - at >= 8) {
        const std::uint32_t length = Be32(&bytes[at]);
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const std::string shown =
            std::all_of(type.begin(), type.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })
            ? type
            : "a";
        if (type != "IDAT" && length > kMaxChunkBytes) {
            return "the " + shown + " chunk claims " + std::to_string(length) + " bytes, over the " +
                std::to_string(kMaxChunkBytes) + " a chunk may hold";
        }
        if (length > bytes.size() - at - 8) {
            return "the " + shown + " chunk claims " + std::to_string(length) + " bytes; the file ends after " +
                std::to_string(bytes.size() - at - 8);
        }
        if (type == "IEND") break;
        at += std::size_t{length} + 12;
        if (at > bytes.size()) break;
    }
    return {};
}

bool ReadHeader(png_structp png, png_infop info, Reader* reader, Header* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, ReadBytes);
    png_set_sig_bytes(png, 8);
    // No chunk of a file is given more memory than a picture of ours could
    // need: a text chunk that claims 2 GiB is refused, not allocated.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxAncillaryChunks);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->bitDepth = png_get_bit_depth(png, info);
    header->colorType = png_get_color_type(png, info);
    if (header->colorType == PNG_COLOR_TYPE_PALETTE) {
        png_get_PLTE(png, info, &header->palette, &header->paletteCount);
        png_set_packing(png);  // 1, 2 and 4 bits per pixel arrive as one byte each
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
    }
    return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

bool WriteImage(png_structp png, png_infop info, std::vector<std::uint8_t>* out, png_uint_32 width, png_uint_32 height,
                int colorType, const png_color* palette, int paletteCount, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, WriteBytes, FlushNothing);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, palette, paletteCount);
    // Fast deflate. A palette screenshot repeats rows, which the row-above
    // filter makes runs of zeros (about 1.5 times the size of the best for a
    // third of the time); a truecolour one is a smooth area average, which
    // deflates smaller and faster unfiltered.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, colorType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_UP : PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

const char* ColourTypeName(int type) {
    switch (type) {
        case PNG_COLOR_TYPE_GRAY:
            return "greyscale";
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return "greyscale with alpha";
        case PNG_COLOR_TYPE_RGB:
            return "RGB";
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return "RGBA";
        default:
            return "unknown";
    }
}

// Encodes the picture and writes it as one output file.
void WriteFile(const std::filesystem::path& file, png_uint_32 width, png_uint_32 height, int colorType,
               const png_color* palette, int paletteCount, std::vector<png_bytep>& rows, FileMode mode) {
    ErrorState error;
    std::vector<std::uint8_t> encoded;
    bool ok = false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info) ok = WriteImage(png, info, &encoded, width, height, colorType, palette, paletteCount, rows.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!ok) Fail(file.string(), error.message[0] ? std::string("write failed: ") + error.message : "write failed");
    try {
        if (mode == FileMode::New) {
            WriteNewFile(file, encoded);
        } else {
            WriteOutputFile(file, encoded);
        }
    } catch (const OutputError& e) {
        throw PngError(e.what());
    }
}

// Palette indexes for pixels of at most 256 colours, in order of first use;
// false as soon as a 257th appears. Runs of one colour skip the lookup.
class PaletteBuilder {
public:
    bool add(std::span<const std::uint32_t> pixels, IndexedImage& image) {
        image.pixels.resize(pixels.size());
        std::uint32_t last = kEmpty;
        std::uint8_t lastIndex = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const std::uint32_t colour = pixels[i] & 0xFFFFFF;
            if (colour != last) {
                const int index = indexOf(colour, image.palette);
                if (index < 0) return false;
                last = colour;
                lastIndex = static_cast<std::uint8_t>(index);
            }
            image.pixels[i] = lastIndex;
        }
        return true;
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no 0x00RRGGBB colour
    static constexpr std::size_t kSlots = 1024;          // a power of two, well above 256

    int indexOf(std::uint32_t colour, std::vector<Rgb>& palette) {
        std::size_t slot = (colour * 2654435761u) >> 22;
        while (keys_[slot] != kEmpty && keys_[slot] != colour) slot = (slot + 1) & (kSlots - 1);
        if (keys_[slot] == colour) return values_[slot];
        if (palette.size() == 256) return -1;
        keys_[slot] = colour;
        values_[slot] = static_cast<std::uint8_t>(palette.size());
        palette.push_back({static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                           static_cast<std::uint8_t>(colour)});
        return values_[slot];
    }

    std::array<std::uint32_t, kSlots> keys_ = MakeEmpty();
    std::array<std::uint8_t, kSlots> values_{};

    static std::array<std::uint32_t, kSlots> MakeEmpty() {
        std::array<std::uint32_t, kSlots> keys;
        keys.fill(kEmpty);
        return keys;
    }
};

}  // namespace

IndexedImage DecodeIndexed(std::span<const std::uint8_t> bytes, const std::string& name,
                           std::optional<ImageSize> expected) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) Fail(name, "not a PNG file");
    if (const std::string fault = ChunkFault(bytes); !fault.empty()) Fail(name, "damaged PNG (" + fault + ")");
    Reader reader{bytes, 8};
    ErrorState error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    struct Guard {
        png_structp& png;
        png_infop& info;
        ~Guard() { png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr); }
    } guard{png, info};
    if (!info) Fail(name, "out of memory");

    Header header;
    if (!ReadHeader(png, info, &reader, &header)) Fail(name, std::string("damaged PNG (") + error.message + ")");
    if (header.colorType != PNG_COLOR_TYPE_PALETTE) {
        Fail(name, std::string("not an indexed-colour image (it is ") + ColourTypeName(header.colorType) + ")");
    }
    if (header.palette == nullptr || header.paletteCount == 0) Fail(name, "indexed image without a palette");
    // The size is checked before the pixels are allocated.
    if (expected &&
        (header.width != static_cast<png_uint_32>(expected->width) ||
         header.height != static_cast<png_uint_32>(expected->height))) {
        Fail(name,
             "wrong size " + std::to_string(header.width) + "x" + std::to_string(header.height) + ", needs " +
                 std::to_string(expected->width) + "x" + std::to_string(expected->height));
    }
    if (static_cast<std::uint64_t>(header.width) * header.height > kMaxPixels) {
        Fail(name,
             "too large (" + std::to_string(header.width) + "x" + std::to_string(header.height) + ", at most " +
                 std::to_string(kMaxPixels) + " pixels)");
    }

    IndexedImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.pixels.resize(static_cast<std::size_t>(header.width) * header.height);
    for (int i = 0; i < header.paletteCount; ++i) {
        image.palette.push_back({header.palette[i].red, header.palette[i].green, header.palette[i].blue});
    }
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = &image.pixels[static_cast<std::size_t>(y) * header.width];
    if (!ReadRows(png, info, rows.data())) Fail(name, std::string("damaged PNG (") + error.message + ")");

    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (image.pixels[i] >= image.palette.size()) {
            const int x = static_cast<int>(i % header.width), y = static_cast<int>(i / header.width);
            Fail(name,
                 "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") uses index " +
                     std::to_string(image.pixels[i]) + ", beyond the palette's " +
                     std::to_string(image.palette.size()) + " entries");
        }
    }
    return image;
}

IndexedImage ReadIndexed(const std::filesystem::path& file) {
    try {
        return DecodeIndexed(ReadInputFile(file), file.string(), std::nullopt);
    } catch (const InputError& e) {
        throw PngError(e.what());
    }
}

IndexedImage ReadIndexed(const std::filesystem::path& file, int width, int height) {
    try {
        return DecodeIndexed(ReadInputFile(file), file.string(), ImageSize{width, height});
    } catch (const InputError& e) {
        throw PngError(e.what());
    }
}

void WriteIndexed(const std::filesystem::path& file, const IndexedImage& image, FileMode mode) {
    if (image.width <= 0 || image.height <= 0) Fail(file.string(), "nothing to write: the image is empty");
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
        Fail(file.string(), "pixel count does not match the image size");
    }
    if (image.palette.empty() || image.palette.size() > 256) Fail(file.string(), "the palette needs 1 to 256 entries");
    for (const std::uint8_t p : image.pixels) {
        if (p >= image.palette.size())
            Fail(file.string(), "a pixel uses index " + std::to_string(p) + ", beyond the palette");
    }
    std::vector<png_color> palette;
    for (const Rgb& c : image.palette) palette.push_back({c.r, c.g, c.b});
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows[y] = const_cast<png_bytep>(&image.pixels[static_cast<std::size_t>(y) * image.width]);
    }
    WriteFile(file, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
              PNG_COLOR_TYPE_PALETTE, palette.data(), static_cast<int>(palette.size()), rows, mode);
}

void WriteRgb(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgb,
              FileMode mode) {
    if (width <= 0 || height <= 0) Fail(file.string(), "nothing to write: the image is empty");
    if (rgb.size() != static_cast<std::size_t>(width) * height * 3)
        Fail(file.string(), "pixel data does not match the image size");
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(&rgb[static_cast<std::size_t>(y) * width * 3]);
    WriteFile(file, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), PNG_COLOR_TYPE_RGB, nullptr, 0,
              rows, mode);
}

void WritePixels(const std::filesystem::path& file, int width, int height, std::span<const std::uint32_t> pixels,
                 FileMode mode) {
    if (width <= 0 || height <= 0) Fail(file.string(), "nothing to write: the image is empty");
    if (pixels.size() != static_cast<std::size_t>(width) * height)
        Fail(file.string(), "pixel data does not match the image size");
    IndexedImage image{width, height, {}, {}};
    if (PaletteBuilder().add(pixels, image)) {
        WriteIndexed(file, image, mode);
        return;
    }
    std::vector<std::uint8_t> rgb(3 * pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
    }
    WriteRgb(file, width, height, rgb, mode);
}

}  // namespace xp::png
