/*
 * Turns one frame of the scroll line into text. It repeats the ten-glyph layout on a copy of the
 * scroll state to find the first and last character on the screen, widens that range to whole
 * words around the circular section, and copies it into the caller's buffer. The returned view
 * points into that buffer, so it is good only while the buffer lives unchanged.
 */
#include "intro/sequence/shown_words.h"

#include "intro/data/visual_data.h"
#include "intro/sequence/scroller.h"

namespace intro {
namespace {

// Has to equal the count DrawScrollLine uses, or the range found here differs from what is drawn.
constexpr int kGlyphsPerLine = 10;

bool IsLetter(std::uint8_t character) { return (character >= 'a' && character <= 'z') || character == '-'; }

}  // namespace

std::string_view VisibleWords(const ScrollState& drawn, const SpriteTable& sprites, ShownWordsText& out) {
    const int length = drawn.sectionLength;
    if (length == 0) return {};
    const auto character = [&](int index) {
        return data::ScrollTextBytes[std::size_t{drawn.sectionStart} + static_cast<std::size_t>(index)];
    };
    const auto next = [&](int index) { return index + 1 >= length ? 0 : index + 1; };
    const auto before = [&](int index) { return index == 0 ? length - 1 : index - 1; };

    // The glyphs as DrawScrollLine lays them out: which are on the screen.
    ScrollState walk = drawn;
    int x = drawn.firstX, first = -1, last = -1;
    walk.cursor = drawn.firstIndex;
    for (int i = 0; i < kGlyphsPerLine; ++i) {
        if (walk.cursor >= drawn.sectionLength) walk.cursor = 0;
        const int width = LookupGlyph(walk, sprites).width;
        if (x < kScreenWidth && x + width > 0) {
            if (first < 0) first = walk.cursor;
            last = walk.cursor;
        }
        x += width;
        ++walk.cursor;
    }
    if (first < 0) return {};
    // Out to the ends of the words cut by the screen's edges.
    for (int steps = 0; steps < length && IsLetter(character(first)) && IsLetter(character(before(first))); ++steps) {
        first = before(first);
    }
    // Without the step limit, a section made of letters only would keep either walk circling.
    for (int steps = 0; steps < length && IsLetter(character(last)) && IsLetter(character(next(last))); ++steps) {
        last = next(last);
    }
    std::size_t size = 0;
    bool space = false;
    for (int index = first, steps = 0; steps < length; index = next(index), ++steps) {
        const std::uint8_t c = character(index);
        if (!IsLetter(c)) {
            // The space is only noted here and written before the next letter, so none leads or
            // trails and a run gives one.
            space = size > 0;
        } else if (size + 2 <= out.text.size()) {
            if (space) out.text[size++] = ' ';
            space = false;
            out.text[size++] = static_cast<char>(c);
        }
        if (index == last) break;
    }
    return {out.text.data(), size};
}

}  // namespace intro
