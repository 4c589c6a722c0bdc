/*
 * Checks the script compiler from three sides: the bytes it produces, the source place kept for
 * each byte, and the exact text of its errors. The first test goes through Compiled, which keeps
 * only the bytes; the others call the compiler directly.
 */
#include "scroller/source/script_source.h"

#include <gtest/gtest.h>

#include <string>

namespace scroller::source {
namespace {

std::string Compiled(std::string_view text) {
    const CompiledScript script = CompileScriptSource(text, "script.txt");
    return std::string(script.bytes.begin(), script.bytes.end());
}

TEST(ScriptSource, LinesEscapesJoinsAndComments) {
    // Each pair is a source text and the bytes expected from it. The texts are C++ literals, so a
    // doubled backslash is a single one in the script.
    const std::pair<const char*, std::string> cases[] = {
        {"Hello[END]", "Hello[END]"},
        {"Hello[END]\n", "Hello[END]"},          // the file's last line break adds nothing
        {"one\ntwo\n[END]\n", "one two [END]"},  // a line break is a blank
        {"one\n\ntwo", "one  two"},              // an empty line: two line breaks
        {"[Tc \\\n5]x", "[Tc 5]x"},              // a backslash at the end joins
        {"a\\\n\\\nb", "ab"},
        {"# a comment\nA\n# another\nB\n#\n", "A B"},  // comments go with their line breaks
        {"A\\\n# between\nB", "AB"},
        {" #not a comment", " #not a comment"},
        {"\\x00\\xff\\x5B\\x5b", std::string("\x00\xFF[[", 4)},
        {"back\\\\slash", "back\\slash"},
        {"ends in a backslash\\\\\nnext", "ends in a backslash\\ next"},  // an escaped one does not join
        {"~ !\"#$%&'()*+,-./:;<=>?@^_`{|}", "~ !\"#$%&'()*+,-./:;<=>?@^_`{|}"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Compiled(text), expected) << text;
}

TEST(ScriptSource, EveryByteKnowsItsLineAndColumn) {
    const CompiledScript script = CompileScriptSource("ab\n# c\nd\\x41\\\ne\n", "script.txt");
    ASSERT_EQ(std::string(script.bytes.begin(), script.bytes.end()), "ab dAe");
    const SourcePlace expected[] = {{1, 1}, {1, 2}, {1, 3}, {3, 1}, {3, 2}, {4, 1}};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(script.places[i], expected[i]) << i;
    EXPECT_EQ(script.PlaceOf(6), (SourcePlace{4, 2}));  // the zero fill: after the last character
    EXPECT_EQ(script.PlaceOf(6999), (SourcePlace{4, 2}));
}

TEST(ScriptSource, FaultsNameLineAndColumn) {
    // Columns count bytes from 1, and only the first fault is reported: the two-byte character
    // after "caf" is refused at its first byte, column 4. In the last case the blank for the line
    // break is byte 6999, so 'b' at 2:1 is the first byte too many and the total is 7002.
    const std::pair<std::string, const char*> cases[] = {
        {"ok\nab\tc", "script.txt:2:3: a tab is not allowed (write \\x09 for the byte)"},
        {"line\r\nnext", "script.txt:1:5: a carriage return is not allowed (save the file with plain line feeds)"},
        {"caf\xC3\xA9", "script.txt:1:4: byte C3h is not printable ASCII (write \\xC3 for it)"},
        {"x\\q",
         "script.txt:1:2: unknown escape \\q (\\xHH is a byte, \\\\ a backslash, \\ at the line's end joins lines)"},
        {"\\x4", "script.txt:1:1: \\x takes two hex digits"},
        {"ab\\xG0", "script.txt:1:3: \\x takes two hex digits"},
        {std::string(6999, 'a') + "\nbc", "script.txt:2:1: the script passes its 7,000 bytes here (it has 7002)"},
    };
    for (const auto& [text, message] : cases) {
        try {
            CompileScriptSource(text, "script.txt");
            // Reached only if nothing was thrown, so a text that is wrongly accepted fails the
            // test instead of passing silently.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SourceError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // Exactly 7,000 bytes still fit.
    EXPECT_EQ(CompileScriptSource(std::string(7000, 'a'), "script.txt").bytes.size(), 7000u);
}

}  // namespace
}  // namespace scroller::source
