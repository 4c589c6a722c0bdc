/*
 * Checks the console by its visible effects: text and colours are read back from the stored text
 * page, the cursor from the BIOS, and durations from virtual time. Each test gets a new machine
 * that is powered on and then put through the runtime's start-up, in that order. The console and
 * the helpers here count from 1 with the column first, while the BIOS calls count from 0 with the
 * row first.
 */
#include "pc/text_console.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

class Console : public ::testing::Test {
protected:
    void SetUp() override {
        m_.powerOn();
        m_.console().startProgram();
    }
    TextConsole& console() { return m_.console(); }
    // Both coordinates must be at least 1; (80, 25) gives index 24 * 80 + 79 = 1999, the last
    // cell. Each call takes a new snapshot of the screen.
    TextCell cell(unsigned column1, unsigned row1) {
        return m_.vga().textScreen().cells[(row1 - 1) * 80 + (column1 - 1)];
    }
    std::string rowText(unsigned row1, unsigned from1, unsigned count) {
        std::string text;
        for (unsigned c = 0; c < count; ++c) text += static_cast<char>(cell(from1 + c, row1).character);
        return text;
    }
    // 1-based, column first, as the console counts.
    std::pair<int, int> cursor() {
        const CursorPosition p = m_.biosVideo().cursorPosition();
        return {p.column + 1, p.row + 1};
    }

    Machine m_;
};

TEST_F(Console, TextColorChangesTheForegroundAndKeepsTheBackground) {
    // Expected is bits 4-6 of start, the low four bits of colour, and bit 7 when colour is 16 or
    // more: 1Fh with 8 gives 10h + 08h = 18h, and 07h with 17 gives 80h + 01h = 81h.
    struct Case {
        std::uint8_t start, colour, expected;
    } cases[] = {
        {0x07, 8, 0x08}, {0x07, 15, 0x0F}, {0x17, 7, 0x17}, {0x1F, 8, 0x18},
        {0x4E, 0, 0x40}, {0x07, 17, 0x81}, {0x9C, 3, 0x13},  // blink of the old attribute dropped
    };
    for (const Case& c : cases) {
        // B8001h is the attribute byte of the top left cell, where the cursor is put before
        // start-up reads it.
        m_.write8(0xB8001, c.start);
        m_.biosVideo().setCursorPosition(0, 0);
        console().startProgram();
        console().textColor(c.colour);
        EXPECT_EQ(console().textAttribute(), c.expected)
            << "start " << std::hex << int{c.start} << " colour " << std::dec << int{c.colour};
    }
}

TEST_F(Console, StartTakesTheAttributeUnderTheCursor) {
    // Scrolling by 0 lines is the BIOS way to blank the whole window with the given attribute.
    m_.biosVideo().scrollUp(0, 0x1E, 0, 0, 24, 79);  // yellow on blue
    m_.biosVideo().setCursorPosition(3, 10);
    console().startProgram();
    console().textColor(15);
    console().write("Hi");
    EXPECT_EQ(cell(11, 4).character, 'H');
    EXPECT_EQ(cell(11, 4).attribute, 0x1F) << "the blue background is kept";
    EXPECT_EQ(cell(12, 4).attribute, 0x1F);
}

TEST_F(Console, GotoXYIsOneBasedColumnFirstAndIgnoresPositionsOffTheScreen) {
    console().gotoXY(5, 3);
    EXPECT_EQ(cursor(), std::make_pair(5, 3));
    console().write("X");
    EXPECT_EQ(cell(5, 3).character, 'X');
    EXPECT_EQ(cursor(), std::make_pair(6, 3));
    for (const auto& [column, row] : {std::pair{0u, 1u}, {1u, 0u}, {81u, 1u}, {1u, 26u}}) {
        console().gotoXY(column, row);
        EXPECT_EQ(cursor(), std::make_pair(6, 3)) << "gotoXY(" << column << ", " << row << ")";
    }
    console().gotoXY(80, 25);
    EXPECT_EQ(cursor(), std::make_pair(80, 25));
}

TEST_F(Console, WriteUsesTheCurrentAttributeAndWriteLnEndsTheLine) {
    console().gotoXY(1, 1);
    console().textColor(8);
    console().write("Graphx");
    console().textColor(15);
    console().writeLn("!");
    EXPECT_EQ(rowText(1, 1, 7), "Graphx!");
    EXPECT_EQ(cell(1, 1).attribute, 0x08);
    EXPECT_EQ(cell(7, 1).attribute, 0x0F);
    EXPECT_EQ(cursor(), std::make_pair(1, 2));
}

TEST_F(Console, WriteLnOnTheBottomLineScrollsTheScreenUp) {
    console().gotoXY(1, 1);
    console().write("top");
    console().gotoXY(1, 25);
    console().textColor(14);
    console().writeLn("bottom");
    EXPECT_EQ(rowText(24, 1, 6), "bottom") << "the bottom line moved up one row";
    EXPECT_EQ(rowText(1, 1, 3), "   ") << "the top line scrolled away";
    EXPECT_EQ(cell(1, 25).character, ' ');
    EXPECT_EQ(cell(1, 25).attribute, 0x0E) << "the new line is blank in the current attribute";
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(Console, WritingPastTheLastColumnWrapsAndScrollsAtTheBottom) {
    console().gotoXY(78, 24);
    console().write("abcde");
    EXPECT_EQ(rowText(24, 78, 3), "abc");
    EXPECT_EQ(rowText(25, 1, 2), "de");
    EXPECT_EQ(cursor(), std::make_pair(3, 25));
    // Filling the last cell wraps past row 25, so the screen scrolls and z ends on row 24.
    console().gotoXY(80, 25);
    console().write("z");
    EXPECT_EQ(cell(80, 24).character, 'z') << "the last cell of the screen scrolls at once";
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(Console, CarriageReturnAndBackspaceMoveTheCursorOnly) {
    console().gotoXY(1, 5);
    // CR returns to column 1, X replaces a, BS steps back onto X without erasing it, and Y
    // replaces X, which leaves the cursor on column 2.
    console().write("abc\rX\bY");
    EXPECT_EQ(rowText(5, 1, 3), "Ybc");
    EXPECT_EQ(cursor(), std::make_pair(2, 5));
}

TEST_F(Console, WritesGoToVideoMemoryAndCostTime) {
    const Nanoseconds before = m_.now();
    console().write(std::string(40, '#'));
    // 40 cells are 80 bytes, a character and an attribute each; cursor updates may add time, so
    // this is a lower bound.
    EXPECT_GE(m_.now() - before, 80 * m_.profile().videoByteNs);
}

TEST_F(Console, DelayLastsItsMillisecondsOfVirtualTime) {
    for (const std::uint16_t ms : {std::uint16_t{1}, std::uint16_t{50}, std::uint16_t{200}}) {
        const Nanoseconds before = m_.now();
        console().delay(ms);
        const double elapsedMs = static_cast<double>(m_.now() - before) / 1e6;
        EXPECT_NEAR(elapsedMs, ms, 0.01 * ms + 0.1) << ms << " ms";
    }
}

TEST_F(Console, KeyPressedReportsAWaitingKeyAndLeavesItInTheBuffer) {
    EXPECT_FALSE(console().keyPressed());
    m_.keyboard().pressKey(0x39);
    m_.spend(10'000'000);
    EXPECT_TRUE(console().keyPressed());
    EXPECT_TRUE(console().keyPressed()) << "the key stays";
    // The scan code is in the high byte. Reading takes the key out, so the next check finds
    // nothing.
    EXPECT_EQ(m_.biosKeyboard().readKey() >> 8, 0x39);
    EXPECT_FALSE(console().keyPressed());
}

}  // namespace
}  // namespace pc
