// Glyphs in the scroll buffer and the strip on the screen: where they land,
// their colours, masks, clipping and the strip's motion.
#include "scroller/scroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/vga.h"
#include "scroller/scroller_test_support.h"

namespace scroller {
namespace {

using testing::Engine;
using testing::TestContent;

constexpr std::string_view kBlock = "\xDB";  // a full block in every ROM font

Engine Ready(std::string_view script, std::unique_ptr<Content> content = TestContent()) {
    testing::SetScript(*content, script);
    Engine engine(std::move(content));
    FontSetup(engine.scroller());
    return engine;
}

std::string Script(std::string_view commands, std::string_view text = kBlock) {
    return std::string(commands) + std::string(text) + "[END]";
}

// Rows y0..y1 and columns x0..x1 of the screen: `colour` where `inside`
// says so, the picture elsewhere.
void ExpectText(Engine& engine, int x0, int x1, int y0, int y1, std::uint8_t colour, int fromX, int toX, int fromY,
                int toY) {
    const Scroller& s = engine.scroller();
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const bool text = x >= fromX && x <= toX && y >= fromY && y <= toY;
            const std::uint8_t picture = s.picture[static_cast<std::size_t>(y * 320 + x)];
            ASSERT_EQ(engine.ScreenPixel(x, y), text ? colour : picture) << "x " << x << " y " << y;
        }
    }
}

TEST(ScrollGlyphs, TheFirstFrameDrawsFontZeroAtRows93To100InsideTheClip) {
    Engine engine = Ready(Script("[Tc 7]"));
    engine.Frame();
    // Strip rows 80-113; glyph-area rows 12-19; glyph columns 0-3 at 316-319, 319 outside the clip.
    ExpectText(engine, 300, 319, 78, 115, 7, 316, 318, 93, 100);
    EXPECT_EQ(engine.scroller().state.columnCount, 4);
}

TEST(ScrollGlyphs, AtSpeedFourAGlyphEveryOtherFrame) {
    Engine engine = Ready(Script("[Tc 7][Tr 320]", "\xDB \xDB"));
    std::vector<int> drawn;
    for (int frame = 0; frame < 3; ++frame) {
        const std::uint16_t before = engine.scroller().textIndex;
        engine.Frame();
        if (engine.scroller().textIndex != before) drawn.push_back(frame);
    }
    EXPECT_EQ(drawn, (std::vector<int>{0, 2}));
    // Frame 2: the blank glyph at 316-319, the first block 8 pixels further left.
    ExpectText(engine, 296, 319, 90, 103, 7, 308, 315, 93, 100);
    engine.Frame();
    ExpectText(engine, 296, 319, 90, 103, 7, 304, 311, 93, 100);
}

TEST(ScrollGlyphs, FontHeightsAndDoubling) {
    struct Case {
        std::string_view commands;
        int top, bottom;  // screen rows of the glyph (strip row 0 at 80)
    };
    const Case cases[] = {
        {"[Tc 7][Ts 2]", 93, 100},              // font 0: glyph-area rows 12-19
        {"[Tc 7][Ts 2][Tf 1]", 90, 103},        // font 1, 14 rows: 9-22
        {"[Tc 7][Ts 2][Tf 2]", 89, 104},        // 16 rows: 8-23
        {"[Tc 7][Ts 2][Td 1]", 89, 104},        // font 0 doubled
        {"[Tc 7][Ts 2][Tf 2][Td 1]", 81, 112},  // 16 doubled: the whole area
        {"[Tc 7][Ts 2][Tf 1][Td 1]", 83, 110},  // 28 rows: 2-29
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commands));
        Engine engine = Ready(Script(c.commands) + "");
        engine.Frame();
        ExpectText(engine, 300, 319, 78, 115, 7, 312, 318, c.top, c.bottom);
    }
}

TEST(ScrollGlyphs, DoubledRowsRepeatEachFontRow) {
    // "A" of the 8x8 font doubled: each ROM row fills two cell rows.
    Engine engine = Ready(Script("[Tc 7][Ts 2][Tr 320][Td 1]", "A"));
    engine.Frame();
    const std::uint8_t rom[8] = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
    for (int row = 0; row < 16; ++row) {
        for (int c = 0; c < 8; ++c) {
            const bool set = (rom[row / 2] & (0x80 >> c)) != 0;
            const int y = 89 + row, x = 312 + c;
            EXPECT_EQ(engine.ScreenPixel(x, y) == 7, set) << "glyph row " << row << " column " << c;
        }
    }
}

TEST(ScrollGlyphs, BuiltInFontsComeFromTheContent) {
    auto content = TestContent();
    content->config.fontTable[4] = FontEntry{16, 0};  // font 4: block 1 of BuiltinFonts
    content->config.fontTable[1] = FontEntry{16, 0};  // font 1 has no block: blank glyphs
    for (int row = 0; row < 16; ++row) content->fonts[4096 + 'A' * 16 + row] = row % 2 == 0 ? 0xF0 : 0x0F;
    Engine engine = Ready(Script("[Tc 9][Ts 2][Tr 320][Tf 4]", "A[Tf 1]A"), std::move(content));
    engine.Frame();
    for (int row = 0; row < 16; ++row) {
        for (int c = 0; c < 8; ++c) {
            const bool set = (row % 2 == 0) == (c < 4);
            EXPECT_EQ(engine.ScreenPixel(312 + c, 89 + row) == 9, set) << "row " << row << " column " << c;
        }
    }
    engine.Frame();
    ExpectText(engine, 312, 319, 80, 113, 9, -1, -1, -1, -1);
}

TEST(ScrollGlyphs, EachPatternColoursByRowAndColumn) {
    // Level at glyph-area (row, column) for (0,0), (31,7), (10,3), (20,6).
    struct Case {
        int pattern;
        int levels[4];
    };
    const Case cases[] = {
        {0, {31, 0, 21, 11}}, {1, {0, 31, 10, 20}}, {2, {0, 7, 3, 6}},    {3, {7, 0, 4, 1}},   {4, {0, 38, 13, 26}},
        {5, {7, 31, 14, 21}}, {6, {31, 7, 24, 17}}, {7, {38, 0, 25, 12}}, {8, {18, 18, 5, 6}},
    };
    const int points[4][2] = {{0, 0}, {31, 7}, {10, 3}, {20, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pattern " + std::to_string(c.pattern));
        Engine engine = Ready(Script("[Ts 2][Tr 320][Tf 2][Td 1][Ti " + std::to_string(c.pattern) + ",100]"));
        engine.Frame();
        for (int p = 0; p < 4; ++p) {
            const int row = points[p][0], column = points[p][1];
            EXPECT_EQ(engine.ScreenPixel(312 + column, 81 + row), 100 + c.levels[p])
                << "row " << row << " column " << column;
        }
    }
}

TEST(ScrollGlyphs, MaskColoursHideTextInFrontOfThem) {
    // Under the glyph (columns 316-318, rows 93-100) the picture has colours 172-179, one per row.
    struct Case {
        std::string_view masks;
        int hiddenRow;  // -1: none
    };
    const Case cases[] = {
        {"", -1},  // all 0115h: nothing hidden
        {"[Tm 174,1,2,3,4,5,6,7]", 95},
        {"[Tm 0,0,0,0,0,0,0,177]", 98},
        {"[Tm 430,430,430,430,430,430,430,430]", -1},  // 174 + 256: compared as 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.masks));
        Engine engine = Ready(Script(std::string("[Tc 7]") + std::string(c.masks)));
        engine.Frame();
        for (int y = 93; y <= 100; ++y) {
            ASSERT_EQ(engine.scroller().picture[static_cast<std::size_t>(y * 320 + 316)], 172 + (y - 93));
            const std::uint8_t expected = y == c.hiddenRow ? static_cast<std::uint8_t>(172 + (y - 93)) : 7;
            for (int x = 316; x <= 318; ++x) EXPECT_EQ(engine.ScreenPixel(x, y), expected) << "x " << x << " y " << y;
        }
    }
}

TEST(ScrollGlyphs, ClipColumnsBoundTheText) {
    Engine engine = Ready(Script("[Tc 7][Ts 2][Tl 314][Tr 317]"));
    engine.Frame();
    ExpectText(engine, 300, 319, 90, 103, 7, 314, 316, 93, 100);
}

TEST(ScrollGlyphs, GlyphRowsBeyondTheAreaAndColumnsBeyondTheStripAreCut) {
    // Offset 30: rows 30 and 31 of the glyph area (screen rows 111 and 112)
    // hold the top of the glyph; the rest would lie below the area.
    Engine engine = Ready(Script("[Tc 7][Ts 2][Tf 0][Tv 30][Tr 400]"));
    engine.Frame();
    ExpectText(engine, 300, 319, 78, 119, 7, 312, 319, 111, 112);
}

TEST(StripMotion, BouncesBetweenTheLimitsOneRowAFrame) {
    Engine engine = Ready("[END]");
    ScrollerState& s = engine.scroller().state;
    s.stripY = 74;
    s.stripTop = 70;
    s.stripBottom = 76;
    s.waveMode = (~s.waveMode) & 1;  // T w 3 on the still strip: up
    std::vector<int> rows;
    for (int frame = 0; frame < 16; ++frame) {
        WaveStep(engine.scroller());
        rows.push_back(s.stripY);
    }
    EXPECT_EQ(rows, (std::vector<int>{73, 72, 71, 71, 72, 73, 74, 75, 75, 74, 73, 72, 71, 71, 72, 73}));
}

TEST(StripMotion, WithTheInitialLimitsRowsOneTo164AndTheTextMovesWithTheStrip) {
    // The motion set once (a T w in the script would run again at every pass).
    Engine engine = Ready(Script("[Tc 7]"));
    engine.scroller().state.waveMode = 1;
    int lowest = 1000, highest = -1;
    for (int frame = 0; frame < 400; ++frame) {
        engine.Frame();
        const int y = engine.scroller().state.stripY;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 164);
    // The screen holds the picture except for the strip as drawn last: no trace above or below.
    const Scroller& s = engine.scroller();
    for (int y = 0; y < 200; ++y) {
        if (y >= s.state.stripY && y < s.state.stripY + 34) continue;
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(engine.ScreenPixel(x, y), s.picture[static_cast<std::size_t>(y * 320 + x)]) << x << "," << y;
        }
    }
}

TEST(StripMotion, AStripBelowThePictureDrawsOnlyItsRowsOnIt) {
    Engine engine = Ready(Script("[Tc 7][Tb 300]"));
    engine.scroller().state.stripY = 180;
    engine.scroller().state.waveMode = 0;
    for (int frame = 0; frame < 30; ++frame) engine.Frame();
    EXPECT_EQ(engine.scroller().state.stripY, 210);
    const auto& memory = engine.machine().vga().memory();
    for (std::size_t offset = 64000; offset < 65536; ++offset) ASSERT_EQ(memory[offset], 0) << offset;
}

}  // namespace
}  // namespace scroller
