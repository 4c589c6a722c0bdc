// What the VGA sends to the monitor, drawn from its registers and memory.
#pragma once

#include <array>
#include <cstdint>

#include "pc/vga.h"

namespace pc {

// Graphics (mode 13h): 320 x 200 pixels from the chain-4 frame buffer through
// the attribute palette and the DAC. Text: 720 x 400, 80 x 25 cells of 9 x 16
// dots drawn from the font plane, with the cursor and blinking as they stand
// in display frame `frame`. Screen off or the palette being written (attribute
// index bit 5 clear) shows black.
void RenderDisplay(const Vga& vga, std::int64_t frame, RgbFrame& out);

// Mode 13h as palette indexes: the 320 x 200 frame buffer bytes the display
// shows and, for each index, the colour it shows (all black while the screen
// is off). False in text mode.
bool RenderIndexed(const Vga& vga, std::array<std::uint8_t, 320 * 200>& indexes,
                   std::array<std::uint32_t, 256>& colours);

// 6-bit DAC entry -> 0x00RRGGBB, each component scaled as (v << 2) | (v >> 4).
std::uint32_t DacToRgb(const std::array<std::uint8_t, 768>& dac, std::uint8_t index);

}  // namespace pc
