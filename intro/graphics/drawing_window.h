// The off-screen page's clear and fill, the window copy to the screen and the
// palette load. Only CopyWindowToScreen writes video memory.
#pragma once

#include <cstdint>

#include "intro/graphics/graphics_state.h"

namespace pc {
class Machine;
}

namespace intro {

void ClearPage(pc::Machine& machine, OffscreenPage& page, std::uint8_t colour);

// Fills clipWindow.width x clipWindow.height pixels from (x, y); nothing when
// the width is 0 or negative. Parts off the page are not filled.
void FillRect(pc::Machine& machine, OffscreenPage& page, const ClipWindow& clipWindow, std::int16_t x, std::int16_t y,
              std::uint8_t colour);

// Copies the clip window's rectangle of the page to the same place on the
// mode 13h screen, two bytes at a time (an odd width loses its last column),
// with no wait for the retrace. Parts off the screen are not copied.
void CopyWindowToScreen(pc::Machine& machine, const OffscreenPage& page, const ClipWindow& clipWindow);

// All 256 DAC entries from IntroPalette through the video BIOS (INT 10h 1012h).
void UploadPalette(pc::Machine& machine);

}  // namespace intro
