// The script interpreter: what is drawn, what the commands change, and how
// malformed text is drawn.
#include "scroller/script.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"
#include "pc/vga.h"
#include "scroller/scroll.h"
#include "scroller/scroller_test_support.h"
#include "scroller/video_ops.h"

namespace scroller {
namespace {

using testing::Engine;
using testing::TestContent;

// The script is put into the content before the engine takes it over, so that reading starts on
// the text under test.
Engine WithScript(std::string_view text) {
    auto content = TestContent();
    testing::SetScript(*content, text);
    return Engine(std::move(content));
}

TEST(ScriptText, DrawsCharactersAndMalformedBrackets) {
    struct Case {
        std::string_view script;
        std::string glyphs;  // what the next NextGlyphChar calls give
    };
    // The expected string also sets how many glyphs are asked for, a blank for each end marker
    // included: "AB AB " makes six calls and so covers two passes of the script.
    const Case cases[] = {
        {"AB[END]", "AB AB "},        // the marker draws a blank and restarts
        {"[[A[END]", "[A "},          // "[[" draws one "["
        {"[[Tf 2][END]", "[Tf 2] "},  // and the rest is text
        {"[XY[END]", "XY "},          // the "[" is dropped
        {"[ENXY[END]", "XY "},        // the matched letters are dropped
        {"[EZ[END]", "Z "},
        {"[ENDX[END]", "X "},
        {"[Tq 5]A[END]", " 5]A "},                                  // a sub-command T lacks: the rest is text
        {"[Cx[Tc 7]A[END]", "A "},                                  // a "[" in that rest starts a command
        {"[M1]AB[Tc 5]C[END]", "C "},                               // "1" the separator: the argument runs to "]"
        {"[Tc 7][END]", "  "},                                      // a command just before the marker
        {"[Tf 1][Tc 7][Tl 5]A[END]", "A "},                         // several commands, then one glyph
        {std::string_view("\0[END]", 6), std::string("\0 \0", 3)},  // a zero byte is a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script));
        // A new engine for each case, so that neither the reading position nor the colours and
        // fonts of one script reach the next.
        Engine engine = WithScript(c.script);
        EXPECT_EQ(engine.Glyphs(static_cast<int>(c.glyphs.size())), c.glyphs);
    }
}

TEST(ScriptText, EndMarkerRestartsFromTheFirstByteWithTheStateKept) {
    Engine engine = WithScript("[Tc 7]A[Ts 3]B[END]");
    Scroller& s = engine.scroller();
    EXPECT_EQ(engine.Glyphs(3), "AB ");
    // The third glyph was the marker's blank. The position has already gone back, but no byte of
    // the second pass has been read.
    EXPECT_EQ(s.textIndex, kBeforeFirstChar);
    EXPECT_EQ(s.state.scrollSpeed, 8);
    EXPECT_EQ(s.state.colourTable[100], 7);
    // Without this the 7 left from the first pass would hide a command that failed to run again.
    s.state.colourTable.fill(1);  // the first command runs again; the speed stays
    EXPECT_EQ(engine.Glyphs(1), "A");
    EXPECT_EQ(s.state.colourTable[100], 7);
    // The second pass has only reached "A", before [Ts 3], so the 8 is the speed kept from the
    // first pass.
    EXPECT_EQ(s.state.scrollSpeed, 8);
}

TEST(ScriptText, SeveralCommandsRunBeforeTheirGlyph) {
    Engine engine = WithScript("[Tf 1][Tc 7]A[END]");
    EXPECT_EQ(engine.Glyphs(1), "A");
    const ScrollerState& s = engine.scroller().state;
    EXPECT_EQ(s.fontNumber, 1);
    EXPECT_EQ(s.glyphHeight, 14);
    // The 14 rows are centred in the 32-row glyph area: (32 - 14) / 2 = 9.
    EXPECT_EQ(s.glyphOffset, 9);
    for (const std::uint8_t colour : s.colourTable) ASSERT_EQ(colour, 7);
}

TEST(ScriptText, ArgumentsEndedByCommaOrBracketGiveTheSameValue) {
    // These take different ways through ReadArgument: a "]" is given back, a "," is not, "x" ends
    // the digits before the argument ends, and "0012" with its "]" just fills the five-character
    // buffer.
    for (const std::string_view script : {"[Tl 12]A[END]", "[Tl 12,]A[END]", "[Tl 12x]A[END]", "[Tl 0012]A[END]"}) {
        SCOPED_TRACE(std::string(script));
        Engine engine = WithScript(script);
        // A bracket left unread would show up as the second glyph in place of the marker's blank.
        EXPECT_EQ(engine.Glyphs(2), "A ") << "the closing bracket is consumed";
        EXPECT_EQ(engine.scroller().state.clipLeft, 12);
    }
    // A value from the leading digits only; 0 when the first is not a digit.
    Engine letters = WithScript("[Tl x12]A[END]");
    EXPECT_EQ(letters.Glyphs(1), "A");
    EXPECT_EQ(letters.scroller().state.clipLeft, 0);
}

TEST(ScriptText, LongArgumentsKeepWhatTheBufferHoldsAndReadOn) {
    Engine engine = WithScript("[Tl 123456789]A[Tr 7,]B[END]");
    // Getting "B" right after "A" shows that the digits beyond the fifth were read and dropped;
    // otherwise they would be drawn, or disturb the [Tr 7,] that follows.
    EXPECT_EQ(engine.Glyphs(2), "AB");
    EXPECT_EQ(engine.scroller().state.clipLeft, 12345) << "five characters kept";
    EXPECT_EQ(engine.scroller().state.clipRight, 7);
}

TEST(ScriptText, SpeedCommandsAndTheGlyphOffset) {
    struct Case {
        std::string_view script;
        std::uint16_t speed, rowWords, glyphOffset;
    };
    // Row words are (328 - speed) / 2, so speed 2 gives 163. Offsets are (32 - height) / 2: 12 for
    // the 8 rows of font 0, 8 when they are doubled, and 0 for 16 rows doubled. Cases without T s
    // expect the starting speed of 4.
    const Case cases[] = {
        {"[Ts 0]A[END]", 2, 163, 12},      {"[Ts 1]A[END]", 4, 162, 12},       {"[Ts 2]A[END]", 8, 160, 12},
        {"[Ts 3]A[END]", 8, 160, 12},      {"[Tv 3][Tf 0]A[END]", 4, 162, 12},  // T f recomputes the offset
        {"[Tf 0][Tv 3]A[END]", 4, 162, 3}, {"[Tf 2][Td 1]A[END]", 4, 162, 0},   // a doubled 16-row font fills the area
        {"[Td 1]A[END]", 4, 162, 8},                                            // font 0 doubled: 16 rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script));
        Engine engine = WithScript(c.script);
        // Derives the height, offset and row length from the starting font and speed before the
        // script changes any of them.
        FontSetup(engine.scroller());
        EXPECT_EQ(engine.Glyphs(1), "A");
        const ScrollerState& s = engine.scroller().state;
        EXPECT_EQ(s.scrollSpeed, c.speed);
        EXPECT_EQ(s.rowWords, c.rowWords);
        EXPECT_EQ(s.glyphOffset, c.glyphOffset);
    }
}

TEST(ScriptText, TextCommandsSetTheirFields) {
    Engine engine = WithScript(
        "[Tl 3][Tr 300][Tt 20][Tb 150][Tm 240,241,242,243,244,245,246,1000]A[Tw 3]B[Tw 3]C"
        "[Tw 7]D[Tw 259]E[END]");
    Scroller& scroller = engine.scroller();
    const ScrollerState& s = scroller.state;
    EXPECT_EQ(engine.Glyphs(1), "A");
    EXPECT_EQ(s.clipLeft, 3);
    EXPECT_EQ(s.clipRight, 300);
    EXPECT_EQ(s.stripTop, 20);
    EXPECT_EQ(s.stripBottom, 150);
    // The 1000 must come through whole. Cut to a byte it would be 232 and mask a real picture
    // colour.
    EXPECT_EQ(s.maskColours, (std::array<std::uint16_t, 8>{240, 241, 242, 243, 244, 245, 246, 1000}));
    // No T w stands before "A", so this is the starting mode, still. The toggles below begin from
    // it.
    EXPECT_EQ(s.waveMode, 4);
    EXPECT_EQ(engine.Glyphs(1), "B");
    EXPECT_EQ(s.waveMode, 1) << "still turns to up";
    EXPECT_EQ(engine.Glyphs(1), "C");
    EXPECT_EQ(s.waveMode, 0) << "up turns to down";
    EXPECT_EQ(engine.Glyphs(1), "D");
    // A value other than 3 is stored as it is, even one that is none of the named modes.
    EXPECT_EQ(s.waveMode, 7);
    EXPECT_EQ(engine.Glyphs(1), "E");
    EXPECT_EQ(s.waveMode, 0) << "259: low byte 3 toggles 7 (odd) to down";
}

TEST(ScriptText, ColourPatternCommandsFillTheMapAndBuildTheTable) {
    {
        Engine engine = WithScript("[Ti 4,100]A[END]");
        EXPECT_EQ(engine.Glyphs(1), "A");
        const Scroller& s = engine.scroller();
        // Up to and including 38: T i fills one entry more than the 38 colours T g takes for this
        // pattern.
        for (std::size_t k = 0; k <= 38; ++k) EXPECT_EQ(s.paletteWork[k], 100 + k) << "map entry " << k;
        EXPECT_EQ(s.state.colourTable[0], 100) << "top left";
        EXPECT_EQ(s.state.colourTable[255], 138) << "bottom right";
        // Row 5, column 2 of the glyph area. The values expected here fit a level of row plus
        // column: 5 + 2 = 7 gives 107, and 31 + 7 = 38 gives 138 in the last place.
        EXPECT_EQ(s.state.colourTable[5 * 8 + 2], 107);
    }
    {
        Engine engine = WithScript("[Tg 2,1,2,3,4,5,6,7,8]A[END]");
        EXPECT_EQ(engine.Glyphs(1), "A");
        // Pattern 2 gives each of the eight columns its own colour, the same in every row.
        for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ(engine.scroller().state.colourTable[i], i % 8 + 1) << i;
    }
    {
        // Pattern 4 takes 38 colours: level 38 keeps the map entry it had; T i counts on past 255.
        Engine engine = WithScript(
            "[Ti 4,250][Tg 4,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,"
            "26,27,28,29,30,31,32,33,34,35,36,37,38]A[END]");
        EXPECT_EQ(engine.Glyphs(1), "A");
        const Scroller& s = engine.scroller();
        EXPECT_EQ(s.paletteWork[37], 38);
        // T i wrote 288, cut to 32, and T g stopped at entry 37. The bottom right pixel uses level
        // 38 and therefore shows 32 below.
        EXPECT_EQ(s.paletteWork[38], static_cast<std::uint8_t>(250 + 38));
        EXPECT_EQ(s.state.colourTable[0], 1);
        EXPECT_EQ(s.state.colourTable[255], 32);
    }
}

TEST(ScriptText, CycleSlotCommandsKeepTheCounter) {
    Engine engine = WithScript("[Cc 3,16,31,0,2]A[Cs 3,9][Cd 3,1][Cf 3,200][Cl 3,100]B[Cc 99,1,2,3,4]C[END]");
    Scroller& s = engine.scroller();
    // Set before any command runs, so that a command resetting the counter would be noticed.
    s.cycleSlots[3].counter = 5;
    EXPECT_EQ(engine.Glyphs(1), "A");
    // The struct lists delay before mode while C c takes mode first, so the arguments 0,2 appear
    // here as 2, 0.
    EXPECT_EQ(s.cycleSlots[3], (CycleSlot{16, 31, 2, 0, 5}));
    EXPECT_EQ(engine.Glyphs(1), "B");
    // The four single commands each change one field. A first colour above the last one is stored
    // as given.
    EXPECT_EQ(s.cycleSlots[3], (CycleSlot{200, 100, 9, 1, 5}));
    // All slots are compared, so a write that landed in some other slot would be found too.
    const auto before = s.cycleSlots;
    EXPECT_EQ(engine.Glyphs(1), "C") << "slot 99: the arguments are read, nothing changes";
    EXPECT_EQ(s.cycleSlots, before);
}

TEST(ScriptText, PaletteAndScreenCommandsActAtOnce) {
    Engine engine = WithScript("[Pc 5,63,0,288]A[Pr 16,2]B[Pr 250,100]C[Sb 0]D[Sb 1]E[Sw 100]F[END]");
    pc::Machine& m = engine.machine();
    const auto& palette = engine.content().palette;
    using Rgb = std::array<std::uint8_t, 3>;
    auto entry = [&m](int i) {
        const auto dac = m.vga().dac();
        return Rgb{dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]};
    };
    auto pictureEntry = [&palette](int i) { return Rgb{palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]}; };

    EXPECT_EQ(engine.Glyphs(1), "A");
    // The blue argument 288 has the low byte 288 - 256 = 32, which fits into 6 bits.
    EXPECT_EQ(entry(5), (Rgb{63, 0, 32})) << "low bytes, of which the DAC keeps 6 bits";

    // Blackens entries 16 to 18, one more than [Pr 16,2] restores, so that the third shows where
    // the command stopped.
    LoadDacBlock(m, 16, 3, std::array<std::uint8_t, 9>{});
    EXPECT_EQ(engine.Glyphs(1), "B");
    EXPECT_EQ(entry(16), pictureEntry(16));
    EXPECT_EQ(entry(17), pictureEntry(17));
    EXPECT_EQ(entry(18), (Rgb{0, 0, 0})) << "two entries restored";

    // Both ends of the palette are blackened: 255 must come back as the last of the six entries
    // loaded from 250, and 0 must stay black.
    LoadDacBlock(m, 0, 1, std::array<std::uint8_t, 3>{});
    LoadDacBlock(m, 255, 1, std::array<std::uint8_t, 3>{});
    EXPECT_EQ(engine.Glyphs(1), "C");
    EXPECT_EQ(entry(255), pictureEntry(255)) << "a count past entry 255 stops there";
    EXPECT_EQ(entry(0), (Rgb{0, 0, 0})) << "no wrap to entry 0";

    EXPECT_EQ(engine.Glyphs(1), "D");
    EXPECT_NE(m.vga().sequencer(1) & 0x20, 0) << "display off";
    // Bit 5 of sequencer register 1 is the VGA's screen-off bit. The rest of the register is kept
    // to compare with after the display comes on.
    const auto others = static_cast<std::uint8_t>(m.vga().sequencer(1) & ~0x20);
    EXPECT_EQ(engine.Glyphs(1), "E");
    EXPECT_EQ(m.vga().sequencer(1), others) << "display on, the other bits kept";

    const pc::Nanoseconds before = m.now();
    EXPECT_EQ(engine.Glyphs(1), "F");
    // 100 hundredths: floor(106 x 182 / 1000) = 19 changes of the tick count,
    // the first of which may come at once.
    const double ticks = static_cast<double>(m.now() - before) * 1193182.0 / 65536.0 / 1e9;
    // The tick count changes about 18.2 times a second. Nineteen changes span at least 18 full
    // periods and at most 19, depending on where in a period the wait began; the 0.01 leaves room
    // for the time spent around it.
    EXPECT_GT(ticks, 18.0);
    EXPECT_LE(ticks, 19.01);
}

TEST(ScriptText, ArgumentsOutsideTheFormatStayInBounds) {
    Engine engine = WithScript("[Tf 9]A[Ti 9,100]B[Tg 12,1,2]C[Ts 7]D[END]");
    const ScrollerState& s = engine.scroller().state;
    EXPECT_EQ(engine.Glyphs(1), "A");
    EXPECT_EQ(s.fontNumber, 9);
    // The number is stored as given and reduced only for the table lookup: 9 % 8 = 1, the 14-row
    // font.
    EXPECT_EQ(s.glyphHeight, 14) << "font numbers count round the eight entries: 9 is font 1";
    EXPECT_EQ(engine.Glyphs(1), "B");
    EXPECT_EQ(s.colourTable[0], 0) << "pattern 9 does not exist: nothing changes";
    // Asking for two glyphs shows that "1,2" was not drawn and that reading went on right behind
    // the bracket.
    EXPECT_EQ(engine.Glyphs(2), "CD") << "pattern 12: its colours are read to the bracket, nothing changes";
    EXPECT_EQ(s.colourTable[0], 0);
    // (7 + 1) x 2 = 16 is not a usable speed and becomes 8, with (328 - 8) / 2 = 160 row words.
    EXPECT_EQ(s.scrollSpeed, 8);
    EXPECT_EQ(s.rowWords, 160);
}

TEST(ScriptText, AScriptWithoutTheEndMarkerIsReadRound) {
    auto content = TestContent();
    content->script.fill('x');
    content->script[0] = 'Q';
    Engine engine(std::move(content));
    // One glyph more than the script has bytes: the first kScriptBytes calls read it through once,
    // and the last must find byte 0 again. The single "Q" marks that byte among the "x".
    const std::string glyphs = engine.Glyphs(static_cast<int>(kScriptBytes) + 1);
    EXPECT_EQ(glyphs.front(), 'Q');
    EXPECT_EQ(glyphs[kScriptBytes - 1], 'x');
    EXPECT_EQ(glyphs.back(), 'Q');
}

}  // namespace
}  // namespace scroller
