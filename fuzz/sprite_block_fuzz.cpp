// xp_sprite's block decoder: any bytes are sprites or a FormatError, and every
// sprite it returns holds exactly its width x height pixels.
#include <cstdint>

#include "tools/sprite/sprite_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        for (const xp::sprite::DecodedSprite& s : xp::sprite::DecodeBlock({data, size}, 254)) {
            if (s.area.pixels.size() != static_cast<std::size_t>(s.area.width) * s.area.height) __builtin_trap();
            if (s.offset + s.bytes > size) __builtin_trap();
        }
    } catch (const xp::sprite::FormatError&) {}
    return 0;
}
