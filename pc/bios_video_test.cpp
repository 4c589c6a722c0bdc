/*
 * Tests the video BIOS calls on a whole machine that has been powered on, so each fixture test
 * starts in mode 03h with a blank page. The calls are made through bios(), and their effects are
 * then read from the other side: the decoded text screen, the DAC, the VGA planes, the data area
 * and CPU reads. Font tests compare the ROM image with the built-in tables, and one test looks at
 * those tables without a machine.
 */
#include "pc/bios_video.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/fonts/rom_fonts.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// The DAC is a flat run of red, green and blue bytes, so entry 20 starts at byte 60.
Rgb DacEntry(Machine& m, int index) {
    const auto dac = m.vga().dac();
    return {dac[index * 3], dac[index * 3 + 1], dac[index * 3 + 2]};
}

class BiosVideoTest : public ::testing::Test {
protected:
    void SetUp() override { m.powerOn(); }
    BiosVideo& bios() { return m.biosVideo(); }
    // The text page as "characters" of one row.
    std::string row(int r) {
        // Takes a fresh picture of the screen on each call, so a row read after a write shows that
        // write. The 80 is fixed, which makes this helper fit for text mode only.
        const TextScreen screen = m.vga().textScreen();
        std::string s;
        for (int c = 0; c < 80; ++c) s += static_cast<char>(screen.cells[r * 80 + c].character);
        return s;
    }
    std::uint8_t attributeAt(int r, int c) { return m.vga().textScreen().cells[r * 80 + c].attribute; }

    Machine m;
};

// --- AH=00h ----------------------------------------------------------------------

struct PaletteSpot {
    int index;
    Rgb rgb;
};

// One mode with the state expected after setting it. The palette lists picked entries, not all
// 256.
struct ModeCase {
    std::uint8_t mode;
    std::vector<PaletteSpot> palette;
    std::uint16_t columns;
    std::uint16_t charHeight;
};

TEST_F(BiosVideoTest, ModeSetClearsMemoryLoadsThePaletteAndHomesTheCursor) {
    const std::vector<ModeCase> cases{
        {0x03,
         {{0, {0, 0, 0}},
          {1, {0, 0, 42}},
          {7, {42, 42, 42}},
          {20, {42, 21, 0}},  // brown, where attribute colour 6 points
          {56, {21, 21, 21}},
          {57, {21, 21, 63}},
          {62, {63, 63, 21}},
          {63, {63, 63, 63}}},
         80,
         16},
        {0x13,
         {{0, {0, 0, 0}},    {6, {42, 21, 0}},    {7, {42, 42, 42}},   {8, {21, 21, 21}},   {15, {63, 63, 63}},
          {16, {0, 0, 0}},   {23, {24, 24, 24}},  {31, {63, 63, 63}},  {32, {0, 0, 63}},    {33, {16, 0, 63}},
          {36, {63, 0, 63}}, {40, {63, 0, 0}},    {44, {63, 63, 0}},   {48, {0, 63, 0}},    {52, {0, 63, 63}},
          {55, {0, 16, 63}}, {56, {31, 31, 63}},  {58, {47, 31, 63}},  {80, {45, 45, 63}},  {81, {49, 45, 63}},
          {104, {0, 0, 28}}, {128, {14, 14, 28}}, {129, {17, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},
          {200, {8, 8, 16}}, {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},    {255, {0, 0, 0}}},
         40,
         8},
    };
    for (const ModeCase& c : cases) {
        // Leave traces of a previous program everywhere the mode set must reset.
        bios().setVideoMode(c.mode == 0x03 ? 0x13 : 0x03);
        // Only one of the two fills falls in the window of the mode just set, depending on the
        // case.
        m.fill8(0xA0000, 0x77, 0x10000);
        m.fill8(0xB8000, 0x77, 0x8000);
        m.out8(0x3C8, 0);
        // 256 entries of three bytes make 768 writes, leaving every entry at (42, 42, 42), so an
        // entry the mode set missed would show up unless that is its proper colour.
        for (int i = 0; i < 768; ++i) m.out8(0x3C9, 0x2A);
        bios().setCursorPosition(12, 34);

        const Nanoseconds before = m.now();
        bios().setVideoMode(c.mode);
        // A lower bound only; the test does not pin down the exact time.
        EXPECT_GE(m.now() - before, m.profile().modeSetNs);
        EXPECT_EQ(m.vga().biosMode(), c.mode);
        for (const PaletteSpot& spot : c.palette) {
            EXPECT_EQ(DacEntry(m, spot.index), spot.rgb)
                << "mode " << std::hex << int{c.mode} << std::dec << ", entry " << spot.index;
        }
        if (c.mode == 0x13) {
            // Covers the 320 x 200 visible pixels and stops before the end of the 64 KB window.
            for (std::uint32_t a = 0; a < 64'000; ++a) ASSERT_EQ(m.read8(0xA0000 + a), 0) << "pixel " << a;
        } else {
            const TextScreen screen = m.vga().textScreen();
            for (const TextCell& cell : screen.cells) {
                ASSERT_EQ(cell.character, ' ');
                ASSERT_EQ(cell.attribute, 0x07);
            }
            EXPECT_EQ(screen.cursorRow, 0);
            EXPECT_EQ(screen.cursorColumn, 0);
        }
        const Memory& bda = m.memory();
        EXPECT_EQ(bda.bda8(bda::kVideoMode), c.mode);
        EXPECT_EQ(bda.bda16(bda::kScreenColumns), c.columns);
        // Read as one word, this checks the column in the low byte and the row in the high byte
        // together.
        EXPECT_EQ(bda.bda16(bda::kCursorPositions), 0);
        EXPECT_EQ(bda.bda16(bda::kCursorShape), 0x0607);
        EXPECT_EQ(bda.bda8(bda::kActivePage), 0);
        EXPECT_EQ(bda.bda16(bda::kCrtcBase), 0x3D4);
        EXPECT_EQ(bda.bda8(bda::kScreenRowsMinus1), 24);
        EXPECT_EQ(bda.bda16(bda::kCharHeight), c.charHeight);
        const CursorPosition cursor = bios().cursorPosition();
        EXPECT_EQ(cursor.row, 0);
        EXPECT_EQ(cursor.column, 0);
    }
}

TEST_F(BiosVideoTest, TextModeSetLoadsThe8x16FontIntoPlaneTwo) {
    bios().setVideoMode(0x13);  // overwrites plane 2
    bios().setVideoMode(0x03);
    for (unsigned c = 0; c < 256; ++c) {
        for (unsigned line = 0; line < 32; ++line) {
            const std::uint8_t expected = line < 16 ? fonts::RomFont8x16[c * 16 + line] : std::uint8_t{0};
            ASSERT_EQ(m.vga().planeByte(2, static_cast<std::uint16_t>(c * 32 + line)), expected)
                << "character " << c << ", line " << line;
        }
    }
    // The CPU sees text memory again, not the font plane.
    m.write8(0xB8000, 'Q');
    // Fails if loadTextFont leaves its own register settings behind, because the write would then
    // miss the text cell.
    EXPECT_EQ(m.vga().textScreen().cells[0].character, 'Q');
}

TEST_F(BiosVideoTest, UnknownModeAndKeepMemoryBit) {
    // The marker letter shows whether memory was cleared. Both mode sets below must leave it in
    // place.
    m.write8(0xB8000, 'K');
    bios().setVideoMode(0x12);  // not offered: nothing changes
    EXPECT_EQ(m.vga().textScreen().cells[0].character, 'K');
    EXPECT_EQ(m.memory().bda8(bda::kVideoMode), 0x03);
    bios().setVideoMode(0x83);  // mode 03h, memory kept
    EXPECT_EQ(m.vga().textScreen().cells[0].character, 'K');
    EXPECT_EQ(m.memory().bda8(bda::kVideoMode), 0x03);
    // The bit in the data area tells a program that the last mode set kept memory; the stored mode
    // number itself has bit 7 removed.
    EXPECT_NE(m.memory().bda8(0x87) & 0x80, 0);
}

// --- AX=1130h ------------------------------------------------------------------------

struct FontCase {
    // One selector with the glyph height and the table its pointer should lead to.
    std::uint8_t selector;
    int height;
    std::uint8_t firstCharacter;  // character at the returned pointer
    std::span<const std::uint8_t> rom;
};

TEST_F(BiosVideoTest, FontPointersReachTheRomFonts) {
    const std::vector<FontCase> cases{
        {2, 14, 0x00, fonts::RomFont8x14},
        {3, 8, 0x00, fonts::RomFont8x8},
        {4, 8, 0x80, fonts::RomFont8x8},
        {6, 16, 0x00, fonts::RomFont8x16},
    };
    for (const FontCase& c : cases) {
        const FontInfo info = bios().fontPointer(c.selector);
        EXPECT_EQ(info.pointer.segment, kVideoRomSegment) << "selector " << int{c.selector};
        // 128 characters in each case, because selector 4 starts at 80h and has just that many
        // left in its table.
        for (unsigned ch = c.firstCharacter; ch < c.firstCharacter + 128u; ++ch) {
            for (int line = 0; line < c.height; ++line) {
                const std::uint32_t at = info.pointer.linear() + (ch - c.firstCharacter) * c.height + line;
                ASSERT_EQ(m.read8(at), c.rom[ch * c.height + line])
                    << "selector " << int{c.selector} << ", character " << ch << ", line " << line;
            }
        }
    }
    // A known glyph: 'A' of the 8x16 set, as programs index it.
    const FontInfo font16 = bios().fontPointer(6);
    const std::array<std::uint8_t, 16> letterA{0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                               0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    for (int line = 0; line < 16; ++line) EXPECT_EQ(m.read8(font16.pointer.linear() + 'A' * 16 + line), letterA[line]);
    // The 8x8 set's second half follows its first directly (a 256-character table).
    EXPECT_EQ(bios().fontPointer(4).pointer.linear(), bios().fontPointer(3).pointer.linear() + 128 * 8);
}

TEST(RomFonts, EveryCharacterButTheBlanksHasPixels) {
    const std::vector<std::pair<int, std::span<const std::uint8_t>>> fonts{
        {8, fonts::RomFont8x8}, {14, fonts::RomFont8x14}, {16, fonts::RomFont8x16}};
    for (const auto& [height, font] : fonts) {
        // Checked with ASSERT, since the loops below index up to 256 * height and must not run
        // past a shorter table.
        ASSERT_EQ(font.size(), 256u * height);
        for (unsigned c = 0; c < 256; ++c) {
            bool lit = false;
            for (int line = 0; line < height; ++line) lit = lit || font[c * height + line] != 0;
            // Tests both ways: 00h, 20h and FFh must be empty, and any other character must have
            // at least one pixel set.
            EXPECT_EQ(lit, c != 0x00 && c != 0x20 && c != 0xFF) << "8x" << height << ", character " << c;
        }
    }
}

TEST_F(BiosVideoTest, FontInfoDescribesTheCurrentScreen) {
    // Asks for the 8x8 font and still expects 16, the character height of the text mode in use.
    EXPECT_EQ(bios().fontPointer(3).bytesPerCharacter, 16);
    EXPECT_EQ(bios().fontPointer(3).rowsMinus1, 24);
    bios().setVideoMode(0x13);
    EXPECT_EQ(bios().fontPointer(6).bytesPerCharacter, 8);
    EXPECT_EQ(bios().fontPointer(6).rowsMinus1, 24);
    EXPECT_EQ(bios().fontPointer(1).pointer, m.memory().vector(0x43));
    EXPECT_EQ(bios().fontPointer(0).pointer, m.memory().vector(0x1F));
    // A selector outside 0 to 7 leaves the pointer at its default value.
    EXPECT_EQ(bios().fontPointer(9).pointer, FarPtr{});
}

// --- AX=1012h --------------------------------------------------------------------------

TEST_F(BiosVideoTest, DacBlockWrapsAndDoesNotWaitForRetrace) {
    std::array<std::uint8_t, 30> table{};
    // The DAC keeps six bits a colour, so 40h + i comes back as i, and entry k of the block reads
    // 3k, 3k + 1, 3k + 2.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(0x40 + i);  // bit 6 dropped
    // With interrupts off, no handler can run in between and add to the time, which is compared
    // exactly below.
    m.cpu().cli();
    const Nanoseconds before = m.now();
    bios().setDacBlock(250, 10, table.data());
    const Nanoseconds cost = m.now() - before;
    // 31 port accesses are one for the index and 10 * 3 for the data. Waiting for retrace would
    // make the sum larger.
    EXPECT_EQ(cost, m.profile().biosCallNs + 31 * m.profile().portAccessNs);
    for (int k = 0; k < 10; ++k) {
        // The block covers entries 250 to 255 and then 0 to 3, which makes entry 4 the first one
        // it must not touch.
        const int entry = (250 + k) % 256;
        EXPECT_EQ(DacEntry(m, entry),
                  (Rgb{static_cast<std::uint8_t>(3 * k), static_cast<std::uint8_t>(3 * k + 1),
                       static_cast<std::uint8_t>(3 * k + 2)}))
            << "entry " << entry;
    }
    EXPECT_EQ(DacEntry(m, 4), (Rgb{42, 0, 0})) << "entry after the block unchanged";
}

// --- cursor, teletype, scroll ---------------------------------------------------------------------

TEST_F(BiosVideoTest, CursorPositionGoesToTheDataAreaAndTheCrtc) {
    bios().setCursorPosition(7, 42);
    const CursorPosition c = bios().cursorPosition();
    EXPECT_EQ(c.row, 7);
    EXPECT_EQ(c.column, 42);
    EXPECT_EQ(c.shape, 0x0607);
    // The picture takes its cursor from the VGA, so this checks the CRTC registers apart from the
    // data area read above.
    const TextScreen screen = m.vga().textScreen();
    EXPECT_EQ(screen.cursorRow, 7);
    EXPECT_EQ(screen.cursorColumn, 42);
}

TEST_F(BiosVideoTest, TeletypeWritesAndControlsTheCursor) {
    m.write8(0xB8001, 0x1F);  // teletype keeps the cell's attribute
    // After "Hxllo" the cursor is at column 5; four backspaces bring it to 1 without erasing, BEL
    // does nothing, and 'e' replaces the 'x'. CR and LF then lead to row 1, column 0 for the 'W'.
    for (const char c : std::string("Hxllo\b\b\b\b\ae\r\nW")) bios().teletype(c);
    EXPECT_EQ(row(0).substr(0, 5), "Hello");
    EXPECT_EQ(row(1).substr(0, 2), "W ");
    EXPECT_EQ(attributeAt(0, 0), 0x1F);
    EXPECT_EQ(attributeAt(0, 1), 0x07);
    CursorPosition c = bios().cursorPosition();
    EXPECT_EQ(c.row, 1);
    EXPECT_EQ(c.column, 1);

    // The last column: writing there takes the column to 80, which wraps to 0 on row 4 without a
    // scroll.
    bios().setCursorPosition(3, 79);
    bios().teletype('Z');
    c = bios().cursorPosition();
    EXPECT_EQ(row(3)[79], 'Z');
    EXPECT_EQ(c.row, 4) << "wraps to the next line";
    EXPECT_EQ(c.column, 0);
}

TEST_F(BiosVideoTest, TeletypeScrollsAtTheBottom) {
    bios().setCursorPosition(0, 0);
    bios().teletype('T');
    bios().setCursorPosition(24, 0);
    // 24 * 160 is the start of the last row, and + 3 is the attribute of column 1. 'B' moves the
    // cursor there and LF keeps the column, so this byte is the one teletype reads before it
    // scrolls.
    m.write8(0xB8000 + 24 * 160 + 3, 0x2A);  // the attribute where the cursor will stand fills the new line
    bios().teletype('B');
    bios().teletype('\n');
    EXPECT_EQ(row(0)[0], ' ') << "top line scrolled away";
    EXPECT_EQ(row(23)[0], 'B');
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_EQ(attributeAt(24, 0), 0x2A);
    const CursorPosition c = bios().cursorPosition();
    EXPECT_EQ(c.row, 24);
    EXPECT_EQ(c.column, 1);
}

TEST_F(BiosVideoTest, ScrollUpMovesOnlyTheWindow) {
    for (int r = 0; r < 25; ++r) {
        // Fills row r with the letter 'a' + r and leaves the attributes at 07h, so a letter found
        // later tells which row it came from.
        for (int col = 0; col < 80; ++col) m.write8(0xB8000 + (r * 80 + col) * 2, static_cast<std::uint8_t>('a' + r));
    }
    bios().scrollUp(2, 0x1E, 5, 10, 10, 20);
    // Starts one column left of the window and ends one right of it. The 11 columns inside show
    // 'h' from row 7, two lines down, and the 'f' on both sides is still row 5's own.
    EXPECT_EQ(row(5).substr(9, 13), "f" + std::string(11, 'h') + "f");
    EXPECT_EQ(row(8).substr(10, 11), std::string(11, 'k'));
    EXPECT_EQ(row(9).substr(9, 13), "j" + std::string(11, ' ') + "j");
    EXPECT_EQ(row(10).substr(10, 11), std::string(11, ' '));
    EXPECT_EQ(attributeAt(10, 15), 0x1E);
    // Row 8 was copied from row 10 with its attribute, so it keeps 07h; 1Eh goes to the blanked
    // rows only.
    EXPECT_EQ(attributeAt(8, 15), 0x07);
    EXPECT_EQ(row(11), std::string(80, 'l'));
    EXPECT_EQ(row(4), std::string(80, 'e'));

    bios().scrollUp(0, 0x70, 0, 0, 24, 79);  // 0 lines: clear
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row(r), std::string(80, ' '));
    EXPECT_EQ(attributeAt(12, 40), 0x70);
}

TEST_F(BiosVideoTest, TeletypeDrawsGlyphsInMode13h) {
    bios().setVideoMode(0x13);
    bios().setCursorPosition(2, 3);
    bios().teletype('A', 12);
    for (int y = 0; y < 8; ++y) {
        const std::uint8_t bits = fonts::RomFont8x8['A' * 8 + y];
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(m.read8(0xA0000 + (16 + y) * 320 + 24 + x), (bits & (0x80 >> x)) != 0 ? 12 : 0)
                << "line " << y << " dot " << x;
        }
    }
}

// --- vector -----------------------------------------------------------------------------------

TEST_F(BiosVideoTest, VectorPointsIntoTheVideoRom) {
    const FarPtr vector = m.memory().vector(0x10);
    EXPECT_EQ(vector, kBiosVideoEntry);
    EXPECT_TRUE(m.cpu().isCode(vector));
    EXPECT_EQ(m.memory().read8(0xC0000), 0x55);
    EXPECT_EQ(m.memory().read8(0xC0001), 0xAA);
    // Runs the interrupt as a program would. It reaches the handler that powerOn placed at the
    // entry, and its exception must come through to the caller.
    EXPECT_THROW(m.cpu().softwareInterrupt(0x10), std::logic_error);
}

}  // namespace
}  // namespace pc
