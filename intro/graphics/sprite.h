// Run-length sprites (width byte, height byte, then per row runs of
// code, count, data: 0 skip, 1 literal n bytes, 2 repeat one byte n times)
// and their blits into the off-screen page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "intro/graphics/graphics_state.h"

namespace pc {
class Machine;
}

namespace intro {

// Unclipped: the whole sprite lies on the page. Skip, literal and repeat runs.
void DrawSprite(pc::Machine& machine, OffscreenPage& page, SpritePointer sprite, std::int16_t x, std::int16_t y);

// Clipped against the left, right, top and bottom screen edges (not the
// ClipWindow). Skip and literal runs, as the glyphs have.
void DrawSpriteClipped(pc::Machine& machine, OffscreenPage& page, SpritePointer sprite, std::int16_t x, std::int16_t y);

// The sprite's length in bytes, found by walking its rows.
std::size_t SpriteLength(SpritePointer sprite);

}  // namespace intro
