/*
 * Turns a run-length stream into mode 13h pixels behind a blacked-out palette, and leaves it to
 * the caller to load the picture's own colours afterwards.
 */
#include "endpic/end_picture.h"

#include "endpic/data/end_picture_data.h"
#include "pc/bios_video.h"
#include "pc/machine.h"

namespace endpic {
namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;  // input status bit 3
constexpr std::uint8_t kLastLiteral = 0xC0;      // bytes above it start a run

}  // namespace

void LoadPalette(pc::Machine& machine, const Palette& palette) {
    while ((machine.pollPort8(kInputStatus, kVerticalRetrace) & kVerticalRetrace) != 0) {}
    machine.biosVideo().setDacBlock(0, 256, palette.data());
}

void DecodeEndPicture(pc::Machine& machine, std::span<const std::uint8_t> stream) {
    std::uint32_t p = 0;
    std::size_t in = 0;
    // Either limit ends the decoding, so bytes left after the last pixel are never read.
    while (p < kPicturePixels && in < stream.size()) {
        const std::uint8_t b = stream[in++];
        if (b <= kLastLiteral) {
            machine.write8(kFrameBuffer + p, b);
            ++p;
            continue;
        }
        if (in == stream.size()) break;  // a run without its colour byte
        const std::uint8_t colour = stream[in++];
        std::uint32_t count = b - kLastLiteral;
        // With p at 63,990 a run byte of FFh asks for 63 pixels and is cut to the 10 that remain;
        // p thus never passes 64,000 and this subtraction cannot wrap.
        if (count > kPicturePixels - p) count = kPicturePixels - p;
        machine.fill8(kFrameBuffer + p, colour, count);
        p += count;
    }
}

void DrawEndPicture(pc::Machine& machine) {
    const Palette black{};
    LoadPalette(machine, black);
    DecodeEndPicture(machine, data::EndPictureData);
}

}  // namespace endpic
