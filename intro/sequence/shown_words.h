// Which words of the scroll line a frame shows, for a host that tells them
// in words: every word with a glyph at least partly on the screen, whole,
// in order, one space between them. Letters are a-z and the hyphen, as the
// font has them; every other character is drawn as a space and parts words.
#pragma once

#include <array>
#include <string_view>

#include "intro/graphics/graphics_state.h"
#include "intro/sequence/sequence_state.h"

namespace intro {

// Room for the words of a frame: at most ten glyphs on the line, each of
// its words at most a section long.
struct ShownWordsText {
    std::array<char, 1024> text{};
};

// `drawn`: the scroll state as the frame's DrawScrollLine started
// (firstX, firstIndex). The text goes into `out`, cut at its size.
std::string_view VisibleWords(const ScrollState& drawn, const SpriteTable& sprites, ShownWordsText& out);

}  // namespace intro
