/*
 * Compares Printable's output with a table of exact results, then checks where a long text is cut.
 */
#include "lib/text/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace xp {
namespace {

// The case with a zero byte passes its length, 7, because a plain literal would end at the zero.
TEST(Printable, ControlsAndBrokenUtf8AreEscapedAndLongTextCut) {
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"machine = 8088", "machine = 8088"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 stays
        {"\xc3(", "\\xc3("},             // a lead byte without its tail
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},                    // C1 CSI in UTF-8
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {"\x7f", "\\x7f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
    const std::string shown = Printable(std::string(100'000, 'x'));
    EXPECT_EQ(shown, std::string(kMaxShownBytes, 'x') + "...");
    // Six bytes against a limit of 3 are cut, but exactly 3 get no dots: the loop ends before the
    // limit is tested again.
    EXPECT_EQ(Printable("abcdef", 3), "abc...");
    EXPECT_EQ(Printable("abc", 3), "abc");
}

}  // namespace
}  // namespace xp
