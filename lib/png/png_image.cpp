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
    // Stays empty when libpng reported nothing, which WriteFile uses to choose its message.
    char message[256] = {};
};

// Must not return, as libpng relies on that. The text is copied, cut to 255 characters if need be,
// before the jump to the setjmp of the running ReadHeader, ReadRows or WriteImage.
void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped on purpose: with a null handler libpng would print them to stderr.
void OnWarning(png_structp, png_const_charp) {}

[[noreturn]] void Fail(const std::string& name, const std::string& what) { throw PngError(name + ": " + what); }

// Bytes in memory as libpng's input and output.
struct Reader {
    std::span<const std::uint8_t> bytes;
    // Never exceeds bytes.size(), so the subtraction in ReadBytes cannot wrap.
    std::size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // Comparing with what remains avoids the overflow that at + length could have. png_error does
    // not return, so the copy below runs only with enough bytes.
    if (reader->bytes.size() - reader->at < length) png_error(png, "file ends early");
    std::memcpy(out, reader->bytes.data() + reader->at, length);
    reader->at += length;
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png))
        ->insert(static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png))->end(), data, data + length);
}

// Passed explicitly because a null flush function makes libpng fall back to one that expects a
// FILE.
void FlushNothing(png_structp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int paletteCount = 0;
    // Points into libpng's info struct, so it is valid only until that is destroyed. It stays null
    // for other colour types.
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

// rows needs one pointer per image line, each to width bytes. Reading on to the end chunk also
// catches a file that is cut off after its pixel data.
bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

// The rows libpng writes, asked for in order, one at a time; each stays valid
// until the next is asked for. Rows are made as they are written, so no
// picture-sized copy of the pixels is ever allocated.
class RowSource {
public:
    virtual const png_byte* row(png_uint_32 y) = 0;

protected:
    ~RowSource() = default;
};

// Rows already held in memory, one after another.
class StoredRows final : public RowSource {
public:
    StoredRows(const std::uint8_t* bytes, std::size_t rowBytes) : bytes_(bytes), rowBytes_(rowBytes) {}
    const png_byte* row(png_uint_32 y) override { return bytes_ + y * rowBytes_; }

private:
    const std::uint8_t* bytes_;
    std::size_t rowBytes_;
};

bool WriteImage(png_structp png, png_infop info, std::vector<std::uint8_t>* out, png_uint_32 width, png_uint_32 height,
                int colorType, const png_color* palette, int paletteCount, RowSource* rows) {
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
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rows->row(y));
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
               const png_color* palette, int paletteCount, RowSource& rows, FileMode mode) {
    ErrorState error;
    std::vector<std::uint8_t> encoded;
    bool ok = false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info) ok = WriteImage(png, info, &encoded, width, height, colorType, palette, paletteCount, &rows);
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

// Pixels of at most 256 colours as palette rows, the palette in order of
// first use. Runs of one colour skip the lookup, and a row equal to the one
// above is not looked at again: it is the row above's indexes once more.
class PaletteRows final : public RowSource {
public:
    PaletteRows(std::span<const std::uint32_t> pixels, std::size_t width, const RowsReady& ready)
        : pixels_(pixels), width_(width), ready_(ready), indexes_(width), repeats_(pixels.size() / width) {}

    // Finds the palette; false as soon as a 257th colour appears.
    bool findPalette() {
        for (std::size_t y = 0; y < repeats_.size(); ++y) {
            if (ready_) ready_(static_cast<int>(y) + 1);
            repeats_[y] = y > 0 && std::equal(rowAt(y).begin(), rowAt(y).end(), rowAt(y - 1).begin());
            if (repeats_[y]) continue;
            std::uint32_t last = kEmpty;
            for (const std::uint32_t pixel : rowAt(y)) {
                const std::uint32_t colour = pixel & 0xFFFFFF;
                if (colour == last) continue;
                if (indexOf(colour) < 0) return false;
                last = colour;
            }
        }
        return true;
    }
    const std::vector<png_color>& palette() const { return palette_; }

    const png_byte* row(png_uint_32 y) override {
        if (repeats_[y] && made_ + 1 == y) {
            made_ = y;
            return indexes_.data();
        }
        std::uint32_t last = kEmpty;
        std::uint8_t lastIndex = 0;
        std::uint8_t* index = indexes_.data();
        for (const std::uint32_t pixel : rowAt(y)) {
            const std::uint32_t colour = pixel & 0xFFFFFF;
            if (colour != last) {
                last = colour;
                lastIndex = static_cast<std::uint8_t>(indexOf(colour));
            }
            *index++ = lastIndex;
        }
        made_ = y;
        return indexes_.data();
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no 0x00RRGGBB colour
    // At most 256 slots are ever filled, a quarter of the table, so a search always meets a free
    // slot and ends.
    static constexpr std::size_t kSlots = 1024;          // a power of two, well above 256

    std::span<const std::uint32_t> rowAt(std::size_t y) const { return pixels_.subspan(y * width_, width_); }

    // The colour's index, given one if new; -1 when the palette is full.
    int indexOf(std::uint32_t colour) {
        std::size_t slot = (colour * 2654435761u) >> 22;
        while (keys_[slot] != kEmpty && keys_[slot] != colour) slot = (slot + 1) & (kSlots - 1);
        if (keys_[slot] == colour) return values_[slot];
        if (palette_.size() == 256) return -1;
        keys_[slot] = colour;
        values_[slot] = static_cast<std::uint8_t>(palette_.size());
        palette_.push_back(
            {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8), static_cast<png_byte>(colour)});
        return values_[slot];
    }

    static std::array<std::uint32_t, kSlots> MakeEmpty() {
        std::array<std::uint32_t, kSlots> keys;
        keys.fill(kEmpty);
        return keys;
    }

    std::span<const std::uint32_t> pixels_;
    std::size_t width_;
    const RowsReady& ready_;
    std::vector<png_color> palette_;
    std::array<std::uint32_t, kSlots> keys_ = MakeEmpty();
    std::array<std::uint8_t, kSlots> values_{};
    std::vector<std::uint8_t> indexes_;  // the row last made
    std::vector<bool> repeats_;          // row y the same pixels as row y - 1
    png_uint_32 made_ = 0xFFFFFFFF;      // the row indexes_ holds
};

// 0x00RRGGBB pixels as truecolour rows. Each pixel is stored as four bytes
// R, G, B, 0 three bytes after the one before, whose fourth byte it covers:
// one store a pixel.
class RgbRows final : public RowSource {
public:
    RgbRows(std::span<const std::uint32_t> pixels, std::size_t width, const RowsReady& ready)
        : pixels_(pixels), width_(width), ready_(ready), rgb_(3 * width + 1) {}

    const png_byte* row(png_uint_32 y) override {
        if (ready_) ready_(static_cast<int>(y) + 1);
        std::uint8_t* out = rgb_.data();
        for (const std::uint32_t pixel : pixels_.subspan(y * width_, width_)) {
            const std::array<std::uint8_t, 4> bytes = {static_cast<std::uint8_t>(pixel >> 16),
                                                       static_cast<std::uint8_t>(pixel >> 8),
                                                       static_cast<std::uint8_t>(pixel), 0};
            std::memcpy(out, bytes.data(), bytes.size());
            out += 3;
        }
        return rgb_.data();
    }

private:
    std::span<const std::uint32_t> pixels_;
    std::size_t width_;
    const RowsReady& ready_;
    std::vector<std::uint8_t> rgb_;  // the row last made, and room for the last pixel's fourth byte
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
        // Turned into PngError so that callers handle one type; the text already names the file.
        throw PngError(e.what());
    }
}

// Requires exactly this size; DecodeIndexed refuses another one before allocating its pixels.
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
    StoredRows rows(image.pixels.data(), static_cast<std::size_t>(image.width));
    WriteFile(file, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
              PNG_COLOR_TYPE_PALETTE, palette.data(), static_cast<int>(palette.size()), rows, mode);
}

void WriteRgb(const std::filesystem::path& file, int width, int height, std::span<const std::uint8_t> rgb,
              FileMode mode) {
    if (width <= 0 || height <= 0) Fail(file.string(), "nothing to write: the image is empty");
    if (rgb.size() != static_cast<std::size_t>(width) * height * 3)
        Fail(file.string(), "pixel data does not match the image size");
    StoredRows rows(rgb.data(), static_cast<std::size_t>(width) * 3);
    WriteFile(file, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), PNG_COLOR_TYPE_RGB, nullptr, 0,
              rows, mode);
}

void WritePixels(const std::filesystem::path& file, int width, int height, std::span<const std::uint32_t> pixels,
                 FileMode mode) {
    WritePixels(file, width, height, pixels, mode, RowsReady());
}

void WritePixels(const std::filesystem::path& file, int width, int height, std::span<const std::uint32_t> pixels,
                 FileMode mode, const RowsReady& ready) {
    if (width <= 0 || height <= 0) Fail(file.string(), "nothing to write: the image is empty");
    if (pixels.size() != static_cast<std::size_t>(width) * height)
        Fail(file.string(), "pixel data does not match the image size");
    const auto w = static_cast<png_uint_32>(width), h = static_cast<png_uint_32>(height);
    PaletteRows indexed(pixels, w, ready);
    if (indexed.findPalette()) {
        WriteFile(file, w, h, PNG_COLOR_TYPE_PALETTE, indexed.palette().data(),
                  static_cast<int>(indexed.palette().size()), indexed, mode);
        return;
    }
    RgbRows rgb(pixels, w, ready);
    WriteFile(file, w, h, PNG_COLOR_TYPE_RGB, nullptr, 0, rgb, mode);
}

}  // namespace xp::png
