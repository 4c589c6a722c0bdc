/*
 * Pins down how stored blocks are accepted or refused and what is found when a script is read,
 * comparing refusal reasons and finding messages word for word, so rewording a message in the
 * checker breaks a test here. Small builders make a valid config or tune by default, and a case
 * then spoils one property, which keeps the expected reason unambiguous. Limits are mostly tested
 * in pairs, the last accepted value in one table and the first refused in another. Script cases
 * are short strings, and the reader treats them as zero-filled to the full 7,000-byte block.
 */
#include "scroller/content_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scroller/content.h"

namespace scroller {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters without a terminating zero, so a block's length is that of the visible
// text and the byte offsets in the cases can be counted from the literal.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Starts from the built-in configuration because it has to pass each check; a refusal case can
// then change one byte and be sure that this byte is the cause.
Bytes GoodConfig() {
    const auto encoded = EncodeEngineConfig(BuiltinEngineConfig());
    return Bytes(encoded.begin(), encoded.end());
}

// The count written in the header and the number of events stored are separate parameters so that
// they can disagree: Tune(3, 2) claims 3 events but holds 2. The high four bits of noteByte are
// the tone and the low four the articulation, so 0xAB has articulation 11, and 0x0F, with a zero
// high half, is a rest.
Bytes Tune(std::uint16_t count, std::size_t events, std::uint8_t octave = 3, std::uint8_t noteByte = 0xA0,
           std::uint16_t duration = 48) {
    // Events follow a 36-byte header at 4 bytes each; 2,491 of them give 36 + 9,964 = 10,000
    // bytes, exactly the block's size, which is why the count stops there.
    Bytes tune(36 + 4 * events, 0);
    // Low byte first: a count of 2,491 (0x09BB) is stored as 0xBB, 0x09.
    tune[20] = static_cast<std::uint8_t>(count & 0xFF);
    tune[21] = static_cast<std::uint8_t>(count >> 8);
    for (std::size_t i = 0; i < events; ++i) {
        tune[36 + 4 * i] = octave;
        tune[37 + 4 * i] = noteByte;
        // Also low byte first. A tick is 48 units, so the default duration is one tick and 12,288
        // is 256 ticks, the first value refused.
        tune[38 + 4 * i] = static_cast<std::uint8_t>(duration & 0xFF);
        tune[39 + 4 * i] = static_cast<std::uint8_t>(duration >> 8);
    }
    return tune;
}

TEST(ContentCheck, FileNamesAndBlockSizes) {
    const std::pair<const char*, std::size_t> expected[] = {{"config.bin", 135},  {"script.bin", 7000},
                                                            {"tune.bin", 10000},  {"fonts.bin", 20480},
                                                            {"palette.bin", 768}, {"picture.bin", 64000}};
    // Rows are matched to kBlocks by position, so the table must keep that order and gain a row
    // whenever kBlocks gains a block; a missing row would be read past the array's end.
    for (std::size_t i = 0; i < kBlocks.size(); ++i) {
        EXPECT_EQ(BlockFileName(kBlocks[i]), expected[i].first);
        EXPECT_EQ(BlockMaxBytes(kBlocks[i]), expected[i].second);
    }
}

TEST(ContentCheck, GoodBlocksPass) {
    // A script that fills its block, with no zero fill behind it, and the marker as late as it is
    // still accepted.
    Bytes fullScript(7000, 'a');
    std::copy_n("[END]", 5, fullScript.begin() + 6994);  // "]" at 6998, one byte before the last
    // The accepting edge of the limits: 2,491 events, a duration of 12,287, palette components of
    // 63. A short script or font block passes because it is zero-filled. In the "[[B[END]" case
    // the "[[" is used up before the "B", so the marker's own bracket is still free.
    const std::pair<Block, Bytes> good[] = {
        {Block::kConfig, GoodConfig()},
        {Block::kScript, Text("Hello[END]")},
        {Block::kScript, fullScript},
        {Block::kScript, Text("[Tc 5]A[[B[END]")},
        {Block::kTune, Tune(1, 1)},
        {Block::kTune, Tune(2491, 2491)},
        {Block::kTune, Tune(1, 1, 200, 0x0F, 12287)},  // a rest: octave and articulation unused
        {Block::kFonts, Bytes(20480, 0xFF)},
        {Block::kFonts, Bytes(100, 1)},
        {Block::kPalette, Bytes(768, 63)},
        {Block::kPicture, Bytes(64000, 7)},
    };
    // An empty reason means accepted. The rows carry no label, so the file name and size identify
    // a failing one.
    for (const auto& [block, bytes] : good) {
        EXPECT_EQ(BlockFault(block, bytes), "") << BlockFileName(block) << " of " << bytes.size() << " bytes";
    }
}

// One refused block; what is printed only when the comparison fails and takes no part in it.
struct Refusal {
    const char* what;
    Block block;
    Bytes bytes;
    std::string reason;
};

TEST(ContentCheck, RefusalsGiveTheirReason) {
    // Each call spoils a fresh copy, so cases cannot affect one another. Font entries start at
    // byte 103, 4 bytes apart, with the height first and the selector at +2: font 5's height is
    // byte 123, font 1's selector byte 109. Eight entries end at 135, the block's size.
    const auto config = [](std::size_t at, std::uint8_t value) {
        Bytes c = GoodConfig();
        c[at] = value;
        return c;
    };
    Bytes lastByteEnd(7000, 'a');
    // One byte later than the accepted script: the "]" falls on 6999, the block's last byte, and
    // the marker no longer counts.
    std::copy_n("[END]", 5, lastByteEnd.begin() + 6995);
    Bytes palette(768, 10);
    // Component 2 (blue) of entry 17 is byte 53; 64 is the first value above the range.
    palette[3 * 17 + 2] = 64;
    // Several rows also fix the order of the checks. The 10,001 zero bytes have an event count of
    // 0 too, yet the length is reported; 2,492 events with none stored are refused for the count,
    // not for the missing bytes. In the 21-byte tune the high byte of the count is absent and read
    // as zero.
    const std::vector<Refusal> refusals = {
        {"config too short", Block::kConfig, Bytes(134, 0), "is 134 bytes, a configuration is exactly 135"},
        {"config too long", Block::kConfig, Bytes(136, 0), "is 136 bytes, longer than the 135-byte block"},
        {"text effect 4", Block::kConfig, config(20, 4), "text exit effect 4 is outside 0-3"},
        {"entry effect 11", Block::kConfig, config(21, 11), "entry effect 11 is outside 0-10"},
        {"exit effect 255", Block::kConfig, config(22, 255), "exit effect 255 is outside 0-10"},
        {"font height 17", Block::kConfig, config(103 + 4 * 5, 17), "font 5 has height 17, above 16"},
        {"built-in font 1", Block::kConfig, config(103 + 4 * 1 + 2, 0),
         "font 1 has selector 0, but only fonts 3-7 can be built-in fonts"},
        {"script too long", Block::kScript, Bytes(7001, 'a'), "is 7,001 bytes, longer than the 7,000-byte block"},
        {"script without marker", Block::kScript, Text("Hello"), "has no \"[END]\" before its last byte"},
        {"marker on the last byte", Block::kScript, lastByteEnd, "has no \"[END]\" before its last byte"},
        {"marker drawn after [[", Block::kScript, Text("[[END]"),
         "the \"[END]\" at byte 1 is not read as the end marker (its \"[\" is taken by what stands before it)"},
        {"marker after [EN", Block::kScript, Text("[EN[END]"),
         "the \"[END]\" at byte 3 is not read as the end marker (its \"[\" is taken by what stands before it)"},
        {"marker inside an argument", Block::kScript, Text("[Cc 1,2[END]"),
         "the \"[END]\" at byte 7 is not read as the end marker (its \"[\" is taken by what stands before it)"},
        {"tune without events", Block::kTune, Tune(0, 0), "has no events (event count 0)"},
        {"tune of 2,492 events", Block::kTune, Tune(2492, 0), "event count 2,492 is above 2,491"},
        {"tune too long", Block::kTune, Bytes(10001, 0), "is 10,001 bytes, longer than the 10,000-byte block"},
        {"events past the file", Block::kTune, Tune(3, 2), "its 3 events need 48 bytes, the file has 44"},
        {"header cut short", Block::kTune, Bytes(21, 0), "has no events (event count 0)"},
        {"octave 9", Block::kTune, Tune(1, 1, 9), "event 0 has octave 9, above 8"},
        {"articulation 11", Block::kTune, Tune(1, 1, 3, 0xAB), "event 0 has articulation 11, above 10"},
        {"256 ticks", Block::kTune, Tune(1, 1, 3, 0xA0, 12288),
         "event 0 has duration 12,288, longer than 255 ticks (12,287 at most)"},
        {"fonts too long", Block::kFonts, Bytes(20481, 0), "is 20,481 bytes, longer than the 20,480-byte block"},
        {"palette short", Block::kPalette, Bytes(767, 0), "is 767 bytes, a palette is exactly 768"},
        {"palette component 64", Block::kPalette, palette, "entry 17 has blue 64, above 63"},
        {"picture short", Block::kPicture, Bytes(63999, 0), "is 63,999 bytes, a picture is exactly 64,000"},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(BlockFault(r.block, r.bytes), r.reason) << r.what;
}

TEST(ScriptReading, EndMarkerIsTheFirstOneTheInterpreterMeets) {
    // A marker counts only when its "[" has not been taken by what precedes it. In the last case
    // the pattern is at byte 4, its eight colours with their commas fill bytes 5 to 20, the "]" is
    // at 21, and so the marker starts at 22.
    const std::pair<const char*, std::size_t> cases[] = {
        {"[END]", 0},
        {"ab[EN[[END]", 6},    // "[EN[" draws "[" and reads on
        {"[[END][END]", 6},    // "[[" is a literal "["
        {"[Tc 5][END]", 6},    // a command followed by the marker
        {"[M 1][Tx[END]", 8},  // an unknown sub-command reads on: "[" starts the marker
        {"[Tg 2,1,2,3,4,5,6,7,8][END]", 22},
    };
    for (const auto& [script, at] : cases) {
        const ScriptReading reading = ReadScript(Text(script));
        // Must be an ASSERT: going on without a marker would dereference an empty optional.
        ASSERT_TRUE(reading.endMarker.has_value()) << script;
        EXPECT_EQ(*reading.endMarker, at) << script;
    }
}

// Guards against false alarms at the edges of what is legal: "[Pr 0,256]" ends exactly on entry
// 255, a cycling range may start and end on the same colour, and a non-digit such as "_" or "-"
// serves as separator. Pattern 2 takes 8 colours and pattern 8 takes 18.
TEST(ScriptReading, WellFormedCommandsAreNotReported) {
    const char* scripts[] = {
        "[Tf 2][Tc 7]A[Ti 4,100][Cc 3,16,31,0,2][M 1][M 0][M 2][Sw 100][Sb 0][Sb 1][END]",
        "[Tg 2,1,2,3,4,5,6,7,8][Tg 8,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18][END]",
        "[Tm 240,241,242,243,244,245,246,247][Pr 0,256][Pc 1,63,0,0][Cs 15,255][Cc 2,10,10,2,1][END]",
        "[Tf_2][Tc-7][Tw 3][Ts 3][Tl 0][Tr 320][Tt 0][Tb 165][Tv 12][Td 1][Cd 1,1][Cf 1,2][Cl 1,3][END]",
        "[[Tf 2] draws as text[END]",
        "[Tt 150][Tb 160]x[Tb 20][Tt 10]y[Tl 300][Tr 320]z[END]",  // limits set in pairs, judged where drawn
        "[Tc x][END]",                                             // a non-digit argument is 0
    };
    for (const char* script : scripts)
        EXPECT_EQ(FindDrawnCommands(Text(script)), std::vector<ScriptFinding>{}) << script;
}

// The offset expected here is that of the command's "[", even when the fault lies in a later
// argument.
TEST(ScriptReading, EachMalformedCommandIsFoundAtItsBracket) {
    constexpr Severity kDrawn = Severity::kDrawn, kUnclosed = Severity::kUnclosed;
    struct Case {
        const char* script;
        std::size_t offset;
        Severity severity;
        const char* message;
    };
    // Character counts in the messages run from the argument's first byte. In "[Tf 2 Hello [Tc 3]
    // there" that is "2 Hello [Tc 3", 13 characters, so the inner command is swallowed. Without
    // any "]", "x [Tf 2 Hello" has its argument start at byte 6 and run through the zero fill to
    // the end: 7,000 - 6 = 6,994.
    const Case cases[] = {
        {"ab[X[END]", 2, kDrawn, "\"X\" is no command letter (C M P S T); the \"[\" is dropped and \"X\" drawn"},
        {"[ENX[END]", 0, kDrawn, "\"[E\" that is not \"[END]\": \"X\" is drawn"},
        {"[Ex[END]", 0, kDrawn, "\"[E\" that is not \"[END]\": \"x\" is drawn"},
        {"[tf 1][END]", 0, kDrawn, "\"t\" is no command letter (C M P S T); the \"[\" is dropped and \"t\" drawn"},
        {"[Tx 1][END]", 0, kDrawn,
         "T has no sub-command \"x\" (it takes f d s c i g w l r t b m v); the rest of the bracket is drawn"},
        {"[T][END]", 0, kDrawn,
         "T has no sub-command \"]\" (it takes f d s c i g w l r t b m v); the rest of the bracket is drawn"},
        {"[C 1][END]", 0, kDrawn, "C has no sub-command \" \" (it takes c s d f l); the rest of the bracket is drawn"},
        {"[Tc 12345][END]", 0, kDrawn, "T c: argument 1 has 5 characters, more than 4"},
        {"[Cc 0,1][END] tail, 2, 3]", 0, kDrawn,
         "C c: takes 5 arguments, the bracket closes after 2; the text after it is read as arguments"},
        {"[Cs 1,2,3][END]", 0, kDrawn,
         "C s: takes 2 arguments, no \"]\" after the last; \"3\" is dropped and the rest drawn"},
        {"[Cc 0,,1,2,3][END]", 0, kDrawn, "C c: argument 2 is empty"},
        {"[Tc 7 AB C][END]", 0, kUnclosed,
         "T c: unclosed bracket: no \"]\" after \"7\"; the 6 characters up to the next \",\" or \"]\" are read as "
         "argument 1 and none of them is drawn"},
        {"[Tf 2 Hello [Tc 3] there[END]", 0, kUnclosed,
         "T f: unclosed bracket: no \"]\" after \"2\"; the 13 characters up to the next \",\" or \"]\" are read as "
         "argument 1 and none of them is drawn"},
        {"x [Tf 2 Hello", 2, kUnclosed,
         "T f: unclosed bracket: no \"]\" after \"2\"; the 6994 characters up to the next \",\" or \"]\" are read "
         "as argument 1 and none of them is drawn"},
        {"[M1] text, more][END]", 0, kDrawn,
         "M: \"1\" after M is taken as the separator, so the argument begins at the \"]\" and the text after it is "
         "read as arguments (write \"[M 1]\")"},
        {"[Tf2] text, more][END]", 0, kDrawn,
         "T f: \"2\" after Tf is taken as the separator, so the argument begins at the \"]\" and the text after it "
         "is read as arguments (write \"[Tf 2]\")"},
        {"[Cs1,4] text][END]", 0, kDrawn,
         "C s: \"1\" after Cs is taken as the separator, so argument 1 is empty (write \"[Cs 1,...]\")"},
        {"[Tg 2,155,154] a,b,c,d,e,f][END]", 0, kDrawn,
         "T g: pattern 2 needs 8 colours, the bracket closes after 2 colours; the text after it is read as colours"},
        {"[Tg 2,1,2,3,4,5,6,7,8,9][END]", 0, kDrawn,
         "T g: pattern 2 needs 8 colours; takes 9 arguments, no \"]\" after the last; \"9\" is dropped and the rest "
         "drawn"},
        {"[Tc 5", 0, kUnclosed,
         "T c: unclosed bracket: no \"]\" before the end of the script block, so the rest of the script is read as "
         "its arguments"},
    };
    for (const Case& c : cases) {
        const std::vector<ScriptFinding> found = FindDrawnCommands(Text(c.script));
        // Exactly one finding: a fault must not set off further findings for the text it swallows.
        // The ASSERT also protects the accesses to found[0] below.
        ASSERT_EQ(found.size(), 1u) << c.script;
        EXPECT_EQ(found[0].offset, c.offset) << c.script;
        EXPECT_EQ(found[0].severity, c.severity) << c.script;
        EXPECT_EQ(found[0].message, c.message) << c.script;
    }
}

// Commands that run, but with a value the engine takes modulo or out of
// range: found at the argument, with what the engine does.
TEST(ScriptReading, ValuesOutOfRangeAreWarnedOfWithTheirEffect) {
    constexpr Severity kWarning = Severity::kWarning, kNote = Severity::kNote;
    struct Case {
        const char* script;
        std::vector<ScriptFinding> expected;
    };
    // Offsets mostly point at the argument, not the bracket: in "[Pc 300,70,0,0]" the 300 is at
    // byte 4 and the 70 at byte 8. When two commands conflict, as in "[Tl 300][Tr 10]", the later
    // one's argument is named, here byte 12, and the warning is due although no text is drawn
    // before the marker. The wrapping range 40 to 20 counts 216 entries up to 255 plus 21 from 0,
    // which makes 237.
    const Case cases[] = {
        {"[Pc 300,70,0,0] hi [END]",
         {{4, "P c: entry 300 is outside 0-255: the engine sets entry 44 (300 mod 256)", kWarning},
          {8, "P c: red 70 is above 63: the DAC keeps 6 (70 mod 64)", kWarning}}},
        {"[Tl 300][Tr 10][END]",
         {{12, "T r: the first column with text (T l 300) is at or past the first without (T r 10): no text is drawn",
           kWarning}}},
        {"[Tt 150][Tb 20][END]",
         {{12,
           "T b: the upper limit (T t 150) lies below the lower (T b 20): a moving strip turns back every frame "
           "and jitters on one row",
           kWarning}}},
        {"[M 5][M 256][END]",
         {{3, "M: value 5 is beyond 0-2: the tune plays on like M 1, without a restart", kWarning},
          {8, "M: value 256 is beyond 0-2 and taken as 0 (mod 256): the tune pauses like M 0", kWarning}}},
        {"[Cc 16,1,2,0,0][END]", {{4, "C c: slot 16 is outside 0-15: the command changes nothing", kWarning}}},
        {"[Cc 0,40,20,0,3][END]",
         {{6, "C c: first colour 40 lies above last colour 20: the range wraps past entry 255 to entry 0 (237 entries)",
           kNote}}},
        {"[Tf 8][END]", {{4, "T f: font 8 is outside 0-7: the engine reads font table entry 0 (8 mod 8)", kWarning}}},
        {"[Ti 9,100][END]", {{4, "T i: pattern 9 is outside 0-8: nothing changes", kWarning}}},
        {"[Ts 4][END]", {{4, "T s: speed 4 is outside 0-3: the engine scrolls 8 pixels a frame", kWarning}}},
        {"[Pr 250,7][END]", {{8, "P r: entries 250 to 256 pass entry 255: the engine stops at entry 255", kWarning}}},
        {"[Pr 3,0][END]", {{6, "P r: count 0: the command loads no entry", kWarning}}},
        {"[Tc 300][END]", {{4, "T c: colour 300 is above 255: the engine takes it as 44 (300 mod 256)", kWarning}}},
        {"[Tf22][END]",
         {{0, "T f: \"2\" after Tf is taken as the separator, so argument 1 is \"2\" (write \"[Tf 22]\" for 22)",
           kWarning}}},
    };
    // Compares whole lists, so the order of the findings and the absence of extra ones are checked
    // as well.
    for (const Case& c : cases) EXPECT_EQ(FindDrawnCommands(Text(c.script)), c.expected) << c.script;
}

TEST(ScriptReading, ReadingGoesOnAsTheInterpreterDoesAfterAFault) {
    // "[M1]" swallows " one, two]" as its argument; the command after it runs;
    // "[Q" is found at its own offset.
    const std::vector<ScriptFinding> found = FindDrawnCommands(Text("[M1] one, two][Tc 5]x[Q][END]"));
    // The second offset shows that reading resumed in step: "[Tc 5]" occupies bytes 14 to 19
    // without a finding, "x" is byte 20 and the "[" of "[Q]" byte 21.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].offset, 0u);
    EXPECT_EQ(found[1].offset, 21u);
    // Nothing after the marker is read.
    EXPECT_TRUE(FindDrawnCommands(Text("[END][X")).empty());
    // A cut-off "[" on the block's last byte.
    Bytes full(7000, 'a');
    // The block is already full, so no zero fill follows and the command letter would lie beyond
    // the end.
    full.back() = '[';
    // Uses ReadScript rather than FindDrawnCommands because the absence of an end marker has to be
    // checked too.
    const ScriptReading reading = ReadScript(full);
    ASSERT_EQ(reading.findings.size(), 1u);
    EXPECT_EQ(reading.findings[0].offset, 6999u);
    EXPECT_FALSE(reading.endMarker);
}

}  // namespace
}  // namespace scroller
