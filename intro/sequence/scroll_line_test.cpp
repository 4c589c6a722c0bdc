/*
 * Checks the scroll line by drawing it and comparing the whole page with one built glyph by glyph
 * from the same font. The fixture starts the scroll on section 1, and each test sets firstIndex,
 * and where needed firstX, to reach the frame it wants. Only the rows from 149 down are cleared
 * between frames, so the page comparisons also need the rows above to be zero.
 */
#include "intro/sequence/scroll_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "intro/data/visual_data.h"
#include "intro/graphics/sprite.h"
#include "intro/intro.h"
#include "pc/machine.h"

namespace intro {
namespace {

constexpr std::uint8_t kCleared = 0;
constexpr std::uint16_t kSection1Length = 307;

const std::string& ScrollText() {
    static const std::string text(data::ScrollTextBytes.begin(), data::ScrollTextBytes.end() - 1);
    return text;
}

// The glyph of a character, by the font's order: a-z, hyphen, space.
SpritePointer GlyphOf(const Intro& intro, char c) {
    // Computed apart from LookupGlyph, so a wrong mapping there shows up as a differing page. Only
    // letters, hyphen and space may be passed.
    const std::size_t n = c == '-' ? 26 : c == ' ' ? 27 : static_cast<std::size_t>(c - 'a');
    return intro.graphics.sprites.font[n];
}

class ScrollLineTest : public ::testing::Test {
protected:
    ScrollLineTest() { StartScroll(intro->sequence.scroll, 0, kSection1Length); }

    // One frame as the scene draws it: the strip cleared, cursor at the first character.
    void Frame() {
        std::fill(intro->graphics.page.begin() + PageOffset(0, 149), intro->graphics.page.end(), kCleared);
        intro->sequence.scroll.cursor = intro->sequence.scroll.firstIndex;
        DrawScrollLine(*intro);
    }

    // The page that drawing `characters` from x gives, glyph after glyph.
    std::unique_ptr<OffscreenPage> Expected(const std::string& characters, int x) {
        auto page = std::make_unique<OffscreenPage>();
        page->fill(kCleared);
        for (const char c : characters) {
            DrawSpriteClipped(machine, *page, GlyphOf(*intro, c), static_cast<std::int16_t>(x), 149);
            x += GlyphOf(*intro, c)[0];
        }
        return page;
    }

    // Section 1 index of the first character that is one of `wanted`.
    static std::uint16_t FirstOf(const char* wanted) {
        // Section 1 starts at position 0 of the text, so a position found here can be used
        // directly as firstIndex.
        const std::size_t at = ScrollText().substr(0, kSection1Length).find_first_of(wanted);
        EXPECT_NE(at, std::string::npos) << "section 1 has none of " << wanted;
        return static_cast<std::uint16_t>(at);
    }

    pc::Machine machine;
    std::unique_ptr<Intro> intro = std::make_unique<Intro>(machine);
};

TEST_F(ScrollLineTest, FirstFrameShowsTwentyColumnsOfTheFirstGlyph) {
    ScrollState& scroll = intro->sequence.scroll;
    scroll.firstIndex = FirstOf("abcdefghijklmnopqrstuvwxyz");
    const char first = ScrollText()[scroll.firstIndex];
    Frame();
    EXPECT_TRUE(intro->graphics.page == *Expected(std::string(1, first), 300)) << "glyph '" << first << "'";
    // Two blank pages would also be equal, so at least one pixel must be set in columns 300 to
    // 319.
    bool anyShown = false;
    for (int y = 149; y < 199; ++y) {
        for (int x = 0; x < 300; ++x) ASSERT_EQ(intro->graphics.page[PageOffset(x, y)], kCleared) << x << "," << y;
        for (int x = 300; x < 320; ++x) anyShown |= intro->graphics.page[PageOffset(x, y)] != kCleared;
    }
    EXPECT_TRUE(anyShown);
    EXPECT_EQ(scroll.firstX, 296);
    // Ten steps without a wrap, which holds while the first letter is at index 297 or below.
    EXPECT_EQ(scroll.cursor, scroll.firstIndex + 10);
    EXPECT_EQ(scroll.firstWidth, GlyphOf(*intro, first)[0]);
}

TEST_F(ScrollLineTest, WideGlyphIsDroppedAtMinus51WithItsLastColumnsOnScreen) {
    ScrollState& scroll = intro->sequence.scroll;
    const std::uint16_t wide = FirstOf("gwx");
    const std::string line = ScrollText().substr(wide, 10);
    const int width = GlyphOf(*intro, line[0])[0];
    // A glyph of 50 columns or fewer would be wholly off the screen at x -50, so its late drop
    // could not be seen.
    ASSERT_GT(width, 50);

    scroll.firstIndex = wide;
    scroll.firstX = -50;  // not yet: the test is "less than -50"
    Frame();
    EXPECT_EQ(scroll.firstIndex, wide);
    EXPECT_EQ(scroll.firstX, -54);

    scroll.firstX = -51;
    Frame();
    EXPECT_TRUE(intro->graphics.page == *Expected(line, -51)) << "its columns 51 on show on this frame";
    EXPECT_EQ(scroll.firstIndex, wide + 1);
    EXPECT_EQ(scroll.firstX, -51 + width - 4);  // the next glyph does not jump

    // Draws from the state the drop left: the line now starts one character later and takes in a
    // new tenth one.
    Frame();
    EXPECT_TRUE(intro->graphics.page == *Expected(ScrollText().substr(wide + 1, 10), -51 + width - 4));
}

TEST_F(ScrollLineTest, LineContinuesWithTheSectionsStartInTheSameFrame) {
    ScrollState& scroll = intro->sequence.scroll;
    // From 300 only 7 of the 307 characters are left, so the last three come from index 0 and
    // cursor ends at 3. Nothing is dropped at x 0, so textWrapped stays 0 although the drawing
    // went round.
    scroll.firstIndex = 300;
    scroll.firstX = 0;
    Frame();
    const std::string line = ScrollText().substr(300, 7) + ScrollText().substr(0, 3);
    EXPECT_TRUE(intro->graphics.page == *Expected(line, 0));
    EXPECT_EQ(scroll.cursor, 3);
    EXPECT_EQ(scroll.textWrapped, 0);
}

TEST_F(ScrollLineTest, TextWrappedIsSetForExactlyTheFrameOfTheWrap) {
    ScrollState& scroll = intro->sequence.scroll;
    // With the last character in front, its drop is the one that takes firstIndex back to 0.
    scroll.firstIndex = kSection1Length - 1;
    scroll.firstX = -40;
    int frames = 0;
    while (scroll.textWrapped == 0) {
        Frame();
        // Ends the test with a failure if the flag is never set, where the loop would otherwise
        // run on.
        ASSERT_LT(++frames, 100);
    }
    // Dropped on the frame it was drawn left of -50: from -40 that is the 4th (-52).
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(scroll.firstIndex, 0);
    // The flag is cleared in each draw before the drop test, so one more frame without a wrap must
    // show 0.
    Frame();
    EXPECT_EQ(scroll.textWrapped, 0);
    EXPECT_EQ(scroll.firstIndex, 0);
}

}  // namespace
}  // namespace intro
