/*
 * Checks the config parser from both sides: accepted text must give exactly the expected
 * configuration, and faulty text exactly the expected message. Both larger tests run through
 * tables, so a new key or fault needs one more row. Accepted rows are compared with a whole
 * configuration built from the built-in one, which also catches a setting that changes some other
 * field.
 */
#include "scroller/source/config_source.h"

#include <gtest/gtest.h>

#include <functional>

#include "scroller/source/source_error.h"

namespace scroller::source {
namespace {

using scroller::EngineConfig;

TEST(ConfigSource, EmptyTextKeepsTheBuiltinValues) {
    EXPECT_EQ(ParseConfigSource("", "config.txt"), scroller::BuiltinEngineConfig());
    // A comment, an empty line and a line of blanks all set nothing.
    EXPECT_EQ(ParseConfigSource("# nothing here\n\n   \n", "config.txt"), scroller::BuiltinEngineConfig());
}

TEST(ConfigSource, EachKeySetsItsFieldAndNothingElse) {
    struct Case {
        const char* text;
        std::function<void(EngineConfig&)> expect;
    };
    // Rows also vary the spacing around '=' and between words, and use the ends of the ranges:
    // slots 0 and 15, fonts 0 and 7, values 0, 255 and 65535.
    const Case cases[] = {
        {"text_exit_effect = 3", [](EngineConfig& c) { c.textExitEffect = 3; }},
        {"entry_effect=0", [](EngineConfig& c) { c.entryEffect = 0; }},
        {"  exit_effect = 4   # wipe from the left", [](EngineConfig& c) { c.exitEffect = 4; }},
        {"slot 15 = 48, 63, 3, 0, 1",
         [](EngineConfig& c) {
             c.cycleSlots[15] = {48, 63, 3, 0, 1};
         }},
        {"slot  0 = 255,0,255,1,255",
         [](EngineConfig& c) {
             c.cycleSlots[0] = {255, 0, 255, 1, 255};
         }},
        {"font 7 = 12, 0",
         [](EngineConfig& c) {
             c.fontTable[7] = {12, 0};
         }},
        {"font 0 = 8, 65535",
         [](EngineConfig& c) {
             c.fontTable[0] = {8, 65535};
         }},
        {"font_plane_access = 02:0f 4:7 05:00 06:04 04:02",
         [](EngineConfig& c) {
             // Takes lower-case and single-digit hex. Only the first two pairs are expected to
             // change something; the other three repeat built-in values.
             c.fontPlaneAccess.sequencer = {{{0x02, 0x0F}, {0x04, 0x07}}};
         }},
        {"text_mode_access = 01:02 03:04 05:06 07:08 09:FF",
         [](EngineConfig& c) {
             // Here every pair differs from the others, so a swapped or misplaced pair would show.
             c.textModeAccess = {{{{1, 2}, {3, 4}}}, {{{5, 6}, {7, 8}, {9, 0xFF}}}};
         }},
    };
    for (const Case& c : cases) {
        // Starts afresh for each row, so no change carries over to the next.
        EngineConfig expected = scroller::BuiltinEngineConfig();
        c.expect(expected);
        EXPECT_EQ(ParseConfigSource(c.text, "config.txt"), expected) << c.text;
    }
}

TEST(ConfigSource, FaultsNameTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"entry_effect = 9\nspeed = 3\n", "set/config.txt:2: unknown key \"speed\""},
        {"slot 16 = 1, 2, 3, 4, 5", "set/config.txt:1: slot number: 16 is above 15"},
        {"font 8 = 16, 0", "set/config.txt:1: font number: 8 is above 7"},
        {"# effects\ntext_exit_effect = 4", "set/config.txt:2: text_exit_effect: 4 is above 3"},
        {"entry_effect = 11", "set/config.txt:1: entry_effect: 11 is above 10"},
        {"exit_effect = -1", "set/config.txt:1: exit_effect: \"-1\" is not a number"},
        {"exit_effect = 1 2", "set/config.txt:1: exit_effect: \"1 2\" is not a number"},
        {"slot 1 = 1, 2, 3, 4",
         "set/config.txt:1: slot 1 (first, last, delay, mode, counter) takes 5 values, 4 are given"},
        {"slot 1 = 1, 2, 3, 4, 256", "set/config.txt:1: slot 1: 256 is above 255"},
        {"font 3 = 16", "set/config.txt:1: font 3 (height, selector) takes 2 values, 1 is given"},
        {"font 3 = 65536, 0", "set/config.txt:1: font 3: 65536 is above 65535"},
        {"font_plane_access = 02:04 04:07 05:00 06:04",
         "set/config.txt:1: font_plane_access takes 5 values, 4 are given"},
        {"text_mode_access = 02:03 04:03 05:10 06:0E 0400",
         "set/config.txt:1: text_mode_access: \"0400\" is not an INDEX:VALUE pair in hex"},
        {"text_mode_access = 02:03 04:03 05:10 06:0E 04:100",
         "set/config.txt:1: text_mode_access pair 5: 100 is above FF"},
        {"exit_effect 4", "set/config.txt:1: expected KEY = VALUE"},
        {"= 4", "set/config.txt:1: a value without a key"},
        {"exit_effect = 4\n\nexit_effect = 5", "set/config.txt:3: \"exit_effect\" is given twice (first on line 1)"},
        {"slot 2 = 0,0,0,0,0\nslot  2 = 1,1,1,1,1", "set/config.txt:2: \"slot 2\" is given twice (first on line 1)"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseConfigSource(text, "set/config.txt");
            // Reached only when the parser returned; it records a failure and lets the remaining
            // rows run.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SourceError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

}  // namespace
}  // namespace scroller::source
