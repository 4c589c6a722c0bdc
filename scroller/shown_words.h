// Which words of the scroll text the strip shows, for a host that tells them
// in words: the glyphs drawn into the scroll buffer are noted with their
// place as it shifts; a word is every run of characters other than the
// blank, shown from the frame on which it stands whole in the buffer (its
// last glyph drawn) with a glyph at least partly inside the text clip, to
// the frame its last glyph leaves it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace scroller {

struct ShownGlyph {
    std::uint8_t character = ' ';
    std::int16_t x = 0;  // the glyph's left column in the scroll buffer
};

struct ShownGlyphs {
    // The last glyphs drawn, oldest first from `next`: the 41 the buffer
    // holds and those of a word cut at the left edge.
    std::array<ShownGlyph, 96> ring{};
    std::size_t next = 0;
    std::array<char, 192> text{};
};

// A glyph drawn at the buffer's right edge (column 320).
void NoteGlyph(ShownGlyphs& shown, std::uint8_t character);
// The buffer shifted left by `pixels`.
void NoteShift(ShownGlyphs& shown, int pixels);
// The words with a glyph in columns [left, right), in code page 437, one
// blank between them.
std::string_view VisibleWords(ShownGlyphs& shown, int left, int right);

}  // namespace scroller
