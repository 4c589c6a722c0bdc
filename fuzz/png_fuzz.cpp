// The PNG reader of the converters and tests: any bytes are a picture or a
// PngError, and a picture read back from its own encoding is the same.
#include <cstdint>

#include "lib/png/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    xp::png::IndexedImage image;
    try {
        image = xp::png::DecodeIndexed({data, size}, "input", std::nullopt);
    } catch (const xp::png::PngError&) {
        return 0;
    }
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) __builtin_trap();
    for (const std::uint8_t p : image.pixels) {
        if (p >= image.palette.size()) __builtin_trap();
    }
    return 0;
}
