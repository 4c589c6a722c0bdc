// What the video BIOS loads into the VGA for a mode: the register sets of
// modes 03h and 13h and the default DAC palettes.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct VgaModeRegisters {
    std::uint8_t miscOutput = 0;
    std::array<std::uint8_t, 5> sequencer{};
    std::array<std::uint8_t, 25> crtc{};
    std::array<std::uint8_t, 9> graphics{};
    std::array<std::uint8_t, 21> attribute{};
};

// nullptr for a mode the BIOS does not offer.
const VgaModeRegisters* ModeRegisters(std::uint8_t mode);

// The 64 colours of the EGA (rgbRGB, two thirds and one third of full
// intensity), loaded into entries 0-63 for text mode.
std::array<std::uint8_t, 64 * 3> EgaPalette();
// Mode 13h's 256 colours: the 16 EGA colours, 16 greys, nine hue circles of
// 24 (three intensities by three saturations) and 8 black.
std::array<std::uint8_t, 256 * 3> DefaultPalette256();

}  // namespace pc
