// The scroll line: ten proportional glyphs of the font drawn into the strip
// each frame, moving 4 pixels to the left per frame through a circular
// section of the scroll text.
#pragma once

#include <cstdint>

#include "intro/graphics/graphics_state.h"

namespace intro {

struct Intro;
struct ScrollState;

struct Glyph {
    SpritePointer sprite = nullptr;
    std::uint16_t width = 0;  // also the advance to the next glyph
};

// The glyph of the character at section index `cursor`: a-z are glyphs 1-26,
// the hyphen 27, the space 28 (and any other byte the space too).
Glyph LookupGlyph(const ScrollState& scroll, const SpriteTable& sprites);

// Draws ten glyphs from (firstX, 149), starting at `cursor` (the scene frame
// sets it to firstIndex), and advances the scroll by one frame.
void DrawScrollLine(Intro& intro);

// A scene's start: x 300, first character 0, the section's bounds.
void StartScroll(ScrollState& scroll, std::uint16_t sectionStart, std::uint16_t sectionLength);

}  // namespace intro
