// A GIF decoder for tests, written from the format's description alone: every
// image with its delay, its colour table (local or global) and its pixels
// drawn over what was shown before (disposal "left in place"), so a test sees
// each picture as a viewer does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::testing {

struct GifPicture {
    int delay = 0;  // in 1/100 s
    bool localTable = false;
    std::vector<std::uint32_t> colours;  // the table the image uses, 0x00RRGGBB
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint32_t> shown;  // the whole screen after this image, 0x00RRGGBB
};

struct GifFile {
    int width = 0, height = 0;
    bool loops = false;
    std::vector<GifPicture> pictures;
};

// Throws std::runtime_error on anything malformed or cut short. A file that cannot be opened reads
// as empty and so ends as "GIF cut short".
inline GifFile ReadGif(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    const auto need = [&](std::size_t n) {
        if (at + n > b.size()) throw std::runtime_error("GIF cut short");
    };
    const auto u8 = [&] {
        need(1);
        return b[at++];
    };
    const auto u16 = [&] {
        // The low byte is read in a statement of its own: within one expression the order of the
        // two u8() calls would be unspecified. Bytes 40 01 give 0x0140, 320.
        const int lo = u8();
        return lo | (u8() << 8);
    };
    const auto table = [&](int bits) {
        // The size comes as a power of two: 2 bits mean 4 colours, 12 bytes.
        std::vector<std::uint32_t> colours(std::size_t{1} << bits);
        for (std::uint32_t& c : colours) {
            const std::uint32_t r = u8(), g = u8(), bl = u8();
            c = (r << 16) | (g << 8) | bl;
        }
        return colours;
    };
    // Data sub-blocks up to the empty one, joined.
    const auto subBlocks = [&] {
        std::vector<std::uint8_t> data;
        for (int n = u8(); n != 0; n = u8()) {
            need(static_cast<std::size_t>(n));
            data.insert(data.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(at) + n);
            at += static_cast<std::size_t>(n);
        }
        return data;
    };
    need(6);
    if (std::string(b.begin(), b.begin() + 6) != "GIF89a") throw std::runtime_error("not a GIF89a");
    at = 6;
    GifFile gif;
    gif.width = u16();
    gif.height = u16();
    const int flags = u8();
    u8();  // background
    u8();  // aspect
    std::vector<std::uint32_t> global;
    // The top bit says that a table follows; the low three bits hold its size exponent less one,
    // so 7 means 256 colours.
    if ((flags & 0x80) != 0) global = table((flags & 7) + 1);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(gif.width) * gif.height, 0);
    int delay = 0;
    for (;;) {
        const int kind = u8();
        if (kind == 0x3B) break;
        if (kind == 0x21) {
            const int label = u8();
            const std::vector<std::uint8_t> data = subBlocks();
            // Byte 0 holds flags; the delay follows in bytes 1 and 2, low byte first.
            if (label == 0xF9 && data.size() >= 3) delay = data[1] | (data[2] << 8);
            if (label == 0xFF && data.size() >= 11 && std::string(data.begin(), data.begin() + 11) == "NETSCAPE2.0")
                gif.loops = true;
            continue;
        }
        if (kind != 0x2C) throw std::runtime_error("unknown block");
        GifPicture p;
        p.delay = delay;
        p.left = u16();
        p.top = u16();
        p.width = u16();
        p.height = u16();
        const int imageFlags = u8();
        p.localTable = (imageFlags & 0x80) != 0;
        p.colours = p.localTable ? table((imageFlags & 7) + 1) : global;
        // LZW
        const int minimum = u8();
        const std::vector<std::uint8_t> data = subBlocks();
        // With a minimum of 2, codes 0 to 3 are colours, 4 clears, 5 ends, and the first learned
        // string gets 6. Codes start 3 bits wide.
        const int clear = 1 << minimum, end = clear + 1;
        std::vector<std::vector<std::uint8_t>> dict;
        const auto reset = [&] {
            // The two extra empty entries stand for clear and end, so that a code is directly an
            // index into dict.
            dict.assign(static_cast<std::size_t>(clear + 2), {});
            for (int i = 0; i < clear; ++i) dict[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i)};
        };
        reset();
        int bits = minimum + 1;
        std::size_t bitAt = 0;
        std::vector<std::uint8_t> pixels;
        int previous = -1;
        for (;;) {
            if (bitAt + static_cast<std::size_t>(bits) > data.size() * 8)
                throw std::runtime_error("LZW data cut short");
            int code = 0;
            // Codes are packed from the lowest bit up and may cross bytes: at 3 bits, the byte
            // 0x44 gives 4 first, then 0.
            for (int i = 0; i < bits; ++i, ++bitAt) code |= ((data[bitAt / 8] >> (bitAt % 8)) & 1) << i;
            if (code == clear) {
                reset();
                bits = minimum + 1;
                // After a clear there is no earlier string to extend, so the next code adds
                // nothing to the dictionary.
                previous = -1;
                continue;
            }
            if (code == end) break;
            std::vector<std::uint8_t> entry;
            if (code < static_cast<int>(dict.size())) {
                entry = dict[static_cast<std::size_t>(code)];
                // Each code teaches one string: the previous one plus the first pixel of this one.
                // At 4096 entries, the limit of 12-bit codes, learning stops until a clear.
                if (previous >= 0 && dict.size() < 4096) {
                    std::vector<std::uint8_t> added = dict[static_cast<std::size_t>(previous)];
                    added.push_back(entry[0]);
                    dict.push_back(added);
                }
            } else {
                // The one unknown code allowed is the string about to be added, which must be the
                // previous one plus its own first pixel. With a minimum of 2, pixels 1 1 1 come as
                // code 1, then code 6, which is {1, 1}.
                if (previous < 0 || code != static_cast<int>(dict.size())) throw std::runtime_error("bad LZW code");
                entry = dict[static_cast<std::size_t>(previous)];
                entry.push_back(entry[0]);
                dict.push_back(entry);
            }
            pixels.insert(pixels.end(), entry.begin(), entry.end());
            // Widens as soon as the next free code needs another bit: at 3 bits, when the
            // dictionary reaches 8 entries, the next code is read with 4.
            if (static_cast<int>(dict.size()) == (1 << bits) && bits < 12) ++bits;
            previous = code;
        }
        if (pixels.size() != static_cast<std::size_t>(p.width) * p.height)
            throw std::runtime_error("wrong pixel count");
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t index = pixels[static_cast<std::size_t>(y) * p.width + x];
                // Also catches an image with no table at all, since p.colours is then empty.
                if (index >= p.colours.size()) throw std::runtime_error("index outside the colour table");
                screen[static_cast<std::size_t>(p.top + y) * gif.width + p.left + x] = p.colours[index];
            }
        }
        // A copy, because the next image is drawn over this same screen.
        p.shown = screen;
        gif.pictures.push_back(std::move(p));
    }
    return gif;
}

}  // namespace host::testing
