/*
 * Keeps a ring of recently drawn glyphs with their columns and reads the visible words back out of
 * it. A drawn glyph replaces the oldest one, a shift moves them left, and the reading walks from
 * oldest to newest, so glyphs must be noted in drawing order.
 */
#include "scroller/shown_words.h"

namespace scroller {
namespace {

constexpr int kBufferRightEdge = 320;
constexpr int kGlyphWidth = 8;

bool IsBlank(std::uint8_t character) { return character == ' ' || character == 0; }

}  // namespace

void NoteGlyph(ShownGlyphs& shown, std::uint8_t character) {
    shown.ring[shown.next] = ShownGlyph{character, kBufferRightEdge};
    shown.next = (shown.next + 1) % shown.ring.size();
}

void NoteShift(ShownGlyphs& shown, int pixels) {
    for (ShownGlyph& glyph : shown.ring) {
        // Far off the left edge a glyph only has to stay there.
        if (glyph.x > -30000) glyph.x = static_cast<std::int16_t>(glyph.x - pixels);
    }
}

// The result points into `shown.text` and lasts until the next call overwrites it.
std::string_view VisibleWords(ShownGlyphs& shown, int left, int right) {
    const std::size_t count = shown.ring.size();
    const auto at = [&](std::size_t i) -> const ShownGlyph& { return shown.ring[(shown.next + i) % count]; };
    std::size_t size = 0;
    std::size_t i = 0;
    while (i < count) {
        if (IsBlank(at(i).character)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool visible = false;
        while (end < count && !IsBlank(at(end).character)) {
            // One column inside is enough: with `left` 0, a glyph at -7 counts (-7 + 8 > 0), one
            // at -8 does not.
            visible = visible || (at(end).x < right && at(end).x + kGlyphWidth > left);
            ++end;
        }
        // Whole: the blank after it is drawn too (the newest glyph may still be cut).
        if (visible && end < count && size + (end - i) + 1 < shown.text.size()) {
            if (size > 0) shown.text[size++] = ' ';
            for (std::size_t k = i; k < end; ++k) shown.text[size++] = static_cast<char>(at(k).character);
        }
        i = end;
    }
    return {shown.text.data(), size};
}

}  // namespace scroller
