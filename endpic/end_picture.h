// The end picture: its palette load and its decoder.
//
// `EndPictureData` is read from its first byte until 64,000 pixels are out:
//
//   b = 00h-C0h   one pixel of colour b
//   b = C1h-FFh   b - C0h pixels (1-63) of the colour in the next byte
//
// The pixels go straight into the mode 13h frame buffer at A000h, byte by
// byte and run by run, so decoding takes the time the card takes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pc {
class Machine;
}

namespace endpic {

using Palette = std::array<std::uint8_t, 768>;  // red, green, blue per entry, 0-63 each

constexpr std::uint32_t kFrameBuffer = 0xA0000;
constexpr std::uint32_t kPicturePixels = 320 * 200;

// `LoadPalette`: waits while the display is in vertical retrace (not for the
// next one), then loads all 256 DAC entries through the video BIOS.
void LoadPalette(pc::Machine& machine, const Palette& palette);

// The decoder of `DrawEndPicture`, on any stream. It never writes past the
// 64,000th pixel: a run that would pass it is cut there. It never reads past
// the stream either: a stream that ends early leaves the rest as it was.
void DecodeEndPicture(pc::Machine& machine, std::span<const std::uint8_t> stream);

// `DrawEndPicture`: every colour black, then the built-in picture decoded
// into the frame buffer, unseen until its palette is loaded.
void DrawEndPicture(pc::Machine& machine);

}  // namespace endpic
