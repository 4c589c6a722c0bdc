// xp_endpic's stream decoder: any bytes are 64,000 pixels or a fault, and a
// decoded picture encodes to a stream that decodes to the same pixels.
#include <cstdint>

#include "tools/endpic/end_picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace xp::endpic;
    const DecodedPicture decoded = DecodeEndPicture({data, size});
    if (!decoded.fault.empty()) return 0;
    if (decoded.pixels.size() != kPixels) __builtin_trap();
    const std::vector<std::uint8_t> again = EncodeEndPicture(std::span<const std::uint8_t, kPixels>(decoded.pixels));
    if (DecodeEndPicture(again).pixels != decoded.pixels) __builtin_trap();
    return 0;
}
