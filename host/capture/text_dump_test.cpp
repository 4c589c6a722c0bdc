/*
 * Compares the text dump with the expected lines on a screen built by hand, the code page 437
 * mapping on sample codes, and the error text for a path that cannot be written. The dump is split
 * into lines first, and row widths are counted in code points, because one screen cell can take up
 * to three bytes of UTF-8.
 */
#include "host/capture/text_dump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/capture/cp437.h"

namespace host {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts each byte that is not a continuation byte (10xxxxxx), so E2 96 91 counts as one
// character.
std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (const unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

TEST(TextDump, HeaderRowsAttributesAndCursor) {
    pc::TextScreen screen;
    for (auto& cell : screen.cells) cell = {' ', 0x07};
    const std::string credit = "Graphx & Coding";
    for (std::size_t i = 0; i < credit.size(); ++i) screen.cells[i] = {static_cast<std::uint8_t>(credit[i]), 0x0F};
    screen.cells[80] = {0xB0, 0x1E};       // row 2: a shade block, yellow on blue
    screen.cells[80 + 79] = {0x01, 0x8C};  // a blinking smiling face in the last column
    screen.cells[24 * 80] = {0x00, 0x00};  // NUL shows blank
    screen.cursorRow = 1;
    screen.cursorColumn = 1;
    screen.cursorVisible = false;

    const std::vector<std::string> lines = Lines(FormatTextDump(screen, 0x03));
    // Four header lines, 25 rows, the "attributes" line and 25 more rows make 55, so screen row r,
    // from 0, stands at lines[4 + r] and lines[30 + r].
    ASSERT_EQ(lines.size(), 4u + 25 + 1 + 25);
    EXPECT_EQ(lines[0], "xp-text-dump 1");
    EXPECT_EQ(lines[1], "mode 03");
    EXPECT_EQ(lines[2], "cursor row 2 column 2 hidden");
    EXPECT_EQ(lines[3], "characters");
    EXPECT_EQ(lines[4], credit + std::string(80 - credit.size(), ' '));
    // U+2591 takes three bytes in UTF-8, so three bytes are one cell.
    EXPECT_EQ(lines[5].substr(0, 3), "\u2591");
    EXPECT_EQ(lines[5].substr(lines[5].size() - 3), "\u263A");
    for (int row = 0; row < 25; ++row) EXPECT_EQ(Utf8Length(lines[4 + row]), 80u) << "row " << row + 1;
    EXPECT_EQ(lines[28], std::string(80, ' '));
    EXPECT_EQ(lines[29], "attributes");
    EXPECT_EQ(lines[30].substr(0, 6), "0F 0F ");
    // 80 pairs of digits and 79 separators make 239 characters, which rules out a trailing space.
    EXPECT_EQ(lines[30].size(), 80u * 3 - 1);
    EXPECT_EQ(lines[31].substr(0, 3), "1E ");
    EXPECT_EQ(lines[31].substr(lines[31].size() - 2), "8C");
    EXPECT_EQ(lines[54].substr(0, 3), "00 ");
    // A decimal mode would read 19 here; mode 3 alone could not show the difference.
    EXPECT_EQ(Lines(FormatTextDump(screen, 0x13))[1], "mode 13");
}

TEST(TextDump, CodePage437Glyphs) {
    struct Case {
        std::uint8_t code;
        char32_t expected;
    } cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x0A, U'\u25D9'}, {0x41, U'A'},      {0x7F, U'\u2302'},
                 {0x80, U'\u00C7'}, {0x9B, U'\u00A2'}, {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
                 {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}};
    for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.expected) << std::hex << int{c.code};
    std::string utf8;
    AppendUtf8(utf8, U'\u2554');
    EXPECT_EQ(utf8, "\xE2\x95\x94");
}

TEST(TextDump, WriteFailsCleanlyOnABadPath) {
    pc::TextScreen screen;
    std::string error;
    EXPECT_FALSE(WriteTextDump("/nonexistent-dir/dump.txt", screen, 3, error));
    EXPECT_NE(error.find("/nonexistent-dir/dump.txt"), std::string::npos) << error;
}

}  // namespace
}  // namespace host
