/*
 * Checks case folding, name suggestions and the two forms of seconds, mostly from tables of inputs
 * and expected results. Each table loop streams its input into the failure message, so a failing
 * row can be told from the others.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "lib/text/ascii.h"
#include "lib/text/did_you_mean.h"
#include "lib/text/seconds.h"

namespace xp {
namespace {

TEST(Ascii, FoldsOnlyAsciiLetters) {
    // [ and @ lie just outside A-Z, and { and ` are the same codes plus 20h: a fold that set that
    // bit without a range check would mix them up.
    EXPECT_EQ(AsciiLower("Esc PageUp .MP4 [az]@`{"), "esc pageup .mp4 [az]@`{");
    EXPECT_EQ(AsciiLower("\xC4\xD6"), "\xC4\xD6") << "bytes above 7Fh are no letters here";
    const struct {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"ENDPIC", "endpic", true}, {"Intro", "iNTRO", true}, {"intro", "intros", false}, {"", "", true},
        {"[", "{", false},          {"@", "`", false},
    };
    for (const auto& c : cases) EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_TRUE(EndsWithIgnoringAsciiCase("Shot.PNG", ".png"));
    // The text is shorter than the suffix, so this must fail before any substring is taken.
    EXPECT_FALSE(EndsWithIgnoringAsciiCase("png", ".png"));
    EXPECT_FALSE(EndsWithIgnoringAsciiCase("shot.pngx", ".png"));
}

TEST(DidYouMean, SuggestsOnlyCloseNames) {
    const std::string_view options[] = {"headless", "keys", "machine", "max-seconds", "no-adlib", "opl-core"};
    const struct {
        std::string_view given;
        const char* suggestion;
    } cases[] = {
        {"headles", "headless"},
        {"HEADLESS", "headless"},
        {"haedless", "headless"},
        {"key", "keys"},
        {"machin", "machine"},
        {"max-sec", "max-seconds"},
        {"oplcore", "opl-core"},
        {"no-adlb", "no-adlib"},
        {"x", ""},
        {"video", ""},
        {"", ""},
        {"zzzzzzzz", ""},
    };
    // "max-sec" is the row that needs the prefix rule; the other misspellings are one edit away at
    // most. "x" may have 1 edit, but even "keys" is 4 away.
    for (const auto& c : cases) EXPECT_EQ(ClosestName(c.given, options), c.suggestion) << c.given;
    EXPECT_EQ(DidYouMean("headles", options), " (did you mean 'headless'?)");
    EXPECT_EQ(DidYouMean("bogus", options), "");
    EXPECT_EQ(EditDistance("ab", "ba"), 1u) << "a swap is one edit";
    // k becomes s, e becomes i, and g is added.
    EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(NameList(options), "headless, keys, machine, max-seconds, no-adlib, opl-core");
}

TEST(Seconds, MessagesShortValuesExact) {
    const struct {
        double seconds;
        const char* message;
        const char* exact;
    } cases[] = {
        {2.5, "2.5", "2.5"},
        {0.1, "0.1", "0.1"},
        {1.0 / 3, "0.333333", "0.33333333333333331"},
        {0.1 + 0.2, "0.3", "0.30000000000000004"},
        {9e9, "9e+09", "9e+09"},
        {0, "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SecondsText(c.seconds), c.message) << c.seconds;
        // For 0.1 + 0.2, both 6 and 15 digits print "0.3", which reads back as a different double,
        // so the 17-digit form is expected.
        EXPECT_EQ(ExactSecondsText(c.seconds), c.exact) << c.seconds;
        // Plain equality is meant here: the text must give back the same double, not a near one.
        EXPECT_EQ(std::strtod(ExactSecondsText(c.seconds).c_str(), nullptr), c.seconds);
    }
}

}  // namespace
}  // namespace xp
