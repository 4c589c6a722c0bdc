/*
 * Feeds short list texts to ParseInstrumentList and checks both outcomes: the parsed fields
 * together with the bytes EncodeInstrumentRecord makes of them, or the line and message of the
 * CompileError. Block() puts the texts together with a fixed layout, three lines to an instrument,
 * and the expected line numbers depend on that layout. The rejection cases sit in one table and
 * run through one loop.
 */
#include "tools/sound/instrument_list.h"

#include "tools/sound/bnk_image.h"
#include "tools/sound/source_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sound_tools {
namespace {

// Both default operator lines are valid, so a test that swaps one of them out has a single
// possible cause for its error. Each carries its own newline.
constexpr const char* kMod = "  mod: ksl=1 mult=7 fb=4 ar=15 sl=6 eg=0 dr=2 rr=0 tl=15 am=0 vib=0 ksr=0 con=1 wave=0\n";
constexpr const char* kCar = "  car: ksl=0 mult=2 fb=4 ar=15 sl=7 eg=0 dr=2 rr=2 tl=0 am=0 vib=0 ksr=1 con=1 wave=0\n";

std::string Block(const std::string& head, const std::string& mod = kMod, const std::string& car = kCar) {
    return head + "\n" + mod + car;
}

TEST(InstrumentList, ParsesBlocksAndEncodesThePublishedRecordOrder) {
    const InstrumentList list = ParseInstrumentList("entries 4   # two free\n" + Block("instrument BELLS index=1") +
                                                    Block("instrument SNARE1 index=0 perc=1 voice=7"));
    ASSERT_EQ(list.entries, 4);
    ASSERT_EQ(list.instruments.size(), 2u);
    EXPECT_EQ(list.instruments[0].line, 2);
    EXPECT_EQ(list.instruments[1].voice, 7);
    // The song's BELLS record, byte for byte.
    const InstrumentRecord expected{0x00, 0x00, 0x01, 0x07, 0x04, 0x0F, 0x06, 0x00, 0x02, 0x00,
                                    0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x04, 0x0F, 0x07,
                                    0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00};
    // The record is 30 bytes: percussive flag and voice, 13 modulator bytes from ksl to con, 13
    // carrier bytes in the same order, then the two wave bytes at the end.
    EXPECT_EQ(EncodeInstrumentRecord(list.instruments[0]), expected);
    // SNARE1 has index 0 but stands second here, because the vector follows the source and not the
    // record numbers.
    EXPECT_EQ(EncodeInstrumentRecord(list.instruments[1])[0], 1) << "percussive flag";
    EXPECT_EQ(EncodeInstrumentRecord(list.instruments[1])[1], 7) << "voice number";
}

TEST(InstrumentList, CarrierFeedbackByteIsKeptWhateverItHolds) {
    const std::string car = "  car: ksl=0 mult=1 fb=222 ar=1 sl=10 eg=0 dr=3 rr=7 tl=3 am=0 vib=0 ksr=0 con=1 wave=0\n";
    const InstrumentList list = ParseInstrumentList("entries 1\n" + Block("instrument PIANO1 index=0", kMod, car));
    // Byte 17 is the carrier's fb: 2 leading bytes, 13 modulator bytes, then ksl at 15, mult at 16
    // and fb at 17. The value 222 would be refused in a mod line, whose fb ends at 7.
    EXPECT_EQ(EncodeInstrumentRecord(list.instruments[0])[17], 222);
}

// One rejected text. The line counts from 1 within the text, and message need only be a part of
// the error's wording.
struct BadList {
    const char* what;
    std::string text;
    int line;
    const char* message;
};

TEST(InstrumentList, RejectsWhatABankCannotHoldWithTheLineAtFault) {
    const std::string good = Block("instrument BELLS index=0");
    // The bad operator lines each break one rule and keep the other fields valid. The range cases
    // sit one step past the limit: ksl 4, fb 8, tl 64, mult 16.
    const std::string badMod =
        "  mod: ksl=4 mult=7 fb=4 ar=15 sl=6 eg=0 dr=2 rr=0 tl=15 am=0 vib=0 ksr=0 con=1 wave=0\n";
    const std::string badFb =
        "  mod: ksl=1 mult=7 fb=8 ar=15 sl=6 eg=0 dr=2 rr=0 tl=15 am=0 vib=0 ksr=0 con=1 wave=0\n";
    const std::string badTl =
        "  car: ksl=0 mult=2 fb=4 ar=15 sl=7 eg=0 dr=2 rr=2 tl=64 am=0 vib=0 ksr=1 con=1 wave=0\n";
    const std::string badMult =
        "  car: ksl=0 mult=16 fb=4 ar=15 sl=7 eg=0 dr=2 rr=2 tl=0 am=0 vib=0 ksr=1 con=1 wave=0\n";
    const std::string noWave = "  car: ksl=0 mult=2 fb=4 ar=15 sl=7 eg=0 dr=2 rr=2 tl=0 am=0 vib=0 ksr=1 con=1\n";
    const std::string twice =
        "  car: ksl=0 ksl=0 mult=2 fb=4 ar=15 sl=7 eg=0 dr=2 rr=2 tl=0 am=0 vib=0 ksr=1 con=1 wave=0\n";
    const std::string unknown =
        "  car: ksl=0 mult=2 fb=4 ar=15 sl=7 eg=0 dr=2 rr=2 tl=0 am=0 vib=0 ksr=1 con=1 wave=0 pan=1\n";
    const BadList cases[] = {
        {"no entries line", good, 1, "must start with 'entries N'"},
        {"ksl out of range", "entries 2\n" + Block("instrument A index=0", badMod), 3, "mod ksl 4 is out of range 0-3"},
        {"modulator feedback", "entries 2\n" + Block("instrument A index=0", badFb), 3, "mod fb 8 is out of range 0-7"},
        {"total level", "entries 2\n" + Block("instrument A index=0", kMod, badTl), 4,
         "car tl 64 is out of range 0-63"},
        {"multiple", "entries 2\n" + Block("instrument A index=0", kMod, badMult), 4, "car mult 16"},
        {"missing field", "entries 2\n" + Block("instrument A index=0", kMod, noWave), 4, "lacks wave="},
        {"field twice", "entries 2\n" + Block("instrument A index=0", kMod, twice), 4, "'ksl' given twice"},
        {"unknown field", "entries 2\n" + Block("instrument A index=0", kMod, unknown), 4,
         "unknown operator field 'pan'"},
        {"missing carrier", "entries 2\ninstrument A index=0\n" + std::string(kMod), 3, "expected 'car:' line"},
        {"lower-case name", "entries 2\n" + Block("instrument Bells index=0"), 2, "may hold only A-Z"},
        {"long name", "entries 2\n" + Block("instrument ABCDEFGHI index=0"), 2, "1 to 8 characters"},
        {"no index", "entries 2\n" + Block("instrument A"), 2, "has no index="},
        {"index past the entries", "entries 2\n" + Block("instrument A index=2"), 2, "not below the entry count 2"},
        {"index taken", "entries 2\n" + good + Block("instrument B index=0"), 5, "already taken by BELLS"},
        {"name taken", "entries 2\n" + good + Block("instrument BELLS index=1"), 5, "already defined at line 2"},
        {"percussion without voice", "entries 2\n" + Block("instrument A index=0 perc=1"), 2, "needs voice=6..10"},
        {"voice without percussion", "entries 2\n" + Block("instrument A index=0 voice=7"), 2, "takes no voice="},
        {"voice out of range", "entries 2\n" + Block("instrument A index=0 perc=1 voice=5"), 2,
         "voice 5 is out of range 6-10"},
        {"more instruments than entries", "entries 1\n" + good + Block("instrument B index=1"), 1,
         "do not fit in 1 entries"},
    };
    for (const BadList& c : cases) {
        try {
            ParseInstrumentList(c.text);
            // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const CompileError& error) {
            EXPECT_EQ(error.line(), c.line) << c.what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace sound_tools
