/*
 * Draws ten glyphs of a circular text section per frame and scrolls them by moving the left edge
 * of the first one. DrawScrollLine walks cursor onward from where its caller left it, then uses
 * firstX and the width read before the loop to decide whether firstIndex moves on. StartScroll
 * sets position, index and section bounds but leaves cursor alone, so cursor has to be set to
 * firstIndex before each draw.
 */
#include "intro/sequence/scroll_line.h"

#include "intro/data/visual_data.h"
#include "intro/graphics/sprite.h"
#include "intro/intro.h"
#include "intro/sequence/scene_table.h"

namespace intro {
namespace {

constexpr int kGlyphsPerLine = 10;
constexpr std::int16_t kStartX = 300;
constexpr std::int16_t kDropLeftOf = -50;  // a first glyph drawn left of this is dropped
constexpr std::int16_t kPixelsPerFrame = 4;

constexpr int kHyphenGlyph = 27;
constexpr int kSpaceGlyph = 28;

int GlyphNumber(std::uint8_t character) {
    if (character >= 'a' && character <= 'z') return character - 'a' + 1;
    if (character == '-') return kHyphenGlyph;
    return kSpaceGlyph;
}

}  // namespace

Glyph LookupGlyph(const ScrollState& scroll, const SpriteTable& sprites) {
    const std::uint8_t character = data::ScrollTextBytes[std::size_t{scroll.sectionStart} + scroll.cursor];
    // Glyph numbers count from 1, the font array from 0: 'a' is glyph 1 at position 0.
    const SpritePointer sprite = sprites.font[static_cast<std::size_t>(GlyphNumber(character) - 1)];
    return {sprite, sprite[0]};
}

void DrawScrollLine(Intro& intro) {
    ScrollState& scroll = intro.sequence.scroll;
    const SpriteTable& sprites = intro.graphics.sprites;

    // Read before the loop moves cursor, because the drop below needs the width of the glyph at
    // firstX.
    scroll.firstWidth = LookupGlyph(scroll, sprites).width;
    std::int16_t x = scroll.firstX;
    for (int i = 0; i < kGlyphsPerLine; ++i) {
        if (static_cast<std::int16_t>(scroll.cursor) >= static_cast<std::int16_t>(scroll.sectionLength)) {
            scroll.cursor = 0;  // the section is circular
        }
        const Glyph glyph = LookupGlyph(scroll, sprites);
        DrawSpriteClipped(intro.machine, intro.graphics.page, glyph.sprite, x, kGlyphTop);
        ++scroll.cursor;
        x = static_cast<std::int16_t>(x + glyph.width);
    }

    scroll.textWrapped = 0;
    // The drop test uses the position the glyph was drawn at on this frame.
    if (scroll.firstX < kDropLeftOf) {
        // The next glyph stays where it was just drawn: a width of 52 at -51 gives 1, and the
        // frame's shift then makes it -3.
        scroll.firstX = static_cast<std::int16_t>(scroll.firstX + scroll.firstWidth);
        ++scroll.firstIndex;
        if (scroll.firstIndex >= scroll.sectionLength) {
            scroll.firstIndex = 0;
            scroll.textWrapped = 1;
        }
    }
    scroll.firstX = static_cast<std::int16_t>(scroll.firstX - kPixelsPerFrame);
}

void StartScroll(ScrollState& scroll, std::uint16_t sectionStart, std::uint16_t sectionLength) {
    scroll.firstX = kStartX;
    scroll.firstIndex = 0;
    scroll.sectionStart = sectionStart;
    scroll.sectionLength = sectionLength;
}

}  // namespace intro
