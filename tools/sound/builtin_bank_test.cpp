// The intro's built-in bank, compiled from the committed instruments.txt and
// read back the way the intro reads a bank.
#include "tools/sound/builtin_bank.h"

#include "tools/sound/source_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>

namespace sound_tools {
namespace {

// The directory comes from a macro that the build has to define as a string literal.
const std::string kInstruments = std::string(XP_SOUND_DATA_DIR) + "/instruments.txt";

// Parses and builds anew for each test. A list that breaks a rule throws here, so the calling test
// fails before its own expectations.
std::vector<std::uint8_t> BuiltinImage() {
    return BuildBuiltinBankImage(ParseInstrumentList(ReadTextFile(kInstruments)));
}

// The intro's lookup: case-insensitive, up to the NUL; gives the index byte.
std::optional<int> FindIndex(const std::vector<std::uint8_t>& image, std::string name) {
    // Only the wanted name is folded, as bank names are upper case already. The cast to unsigned
    // char matters because toupper is undefined for negative values other than EOF.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The scan, not the header's count, limits the search, so a name beyond the scan's end is not
    // found.
    const std::size_t count = ScanNameList(image);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kBankHeaderSize + kNameRecordSize * i;
        // Reading up to the NUL works because an 8-character name leaves the ninth byte of its
        // field at zero. One index byte suffices for 192 entries.
        if (std::string(reinterpret_cast<const char*>(&image[at + 3])) == name) return image[at];
    }
    return std::nullopt;
}

TEST(BuiltinBank, FillsItsAreaAndTheIntrosScanTakesAllEntries) {
    const std::vector<std::uint8_t> image = BuiltinImage();
    ASSERT_EQ(image.size(), kBuiltinBankImageSize);
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(std::string(image.begin() + 2, image.begin() + 8), "ADLIB-");
    EXPECT_EQ(image[8] | image[9] << 8, 176);
    EXPECT_EQ(image[10] | image[11] << 8, 192);
    // 28 + 12 x 192 = 2332. Only the low half of the 32-bit field is read, which is enough for
    // this value.
    EXPECT_EQ(image[16] | image[17] << 8, 2332) << "data offset";
    EXPECT_EQ(ScanNameList(image), 192u);
    EXPECT_EQ(image[2332], 0) << "the first data record's percussive flag ends the scan";
    // The four bytes left after the 8092-byte image.
    for (std::size_t i = 8092; i < 8096; ++i) EXPECT_EQ(image[i], 0);
}

TEST(BuiltinBank, NamesRunSortedFromAbass1ToXylo3ThenSixteenFreeEntries) {
    const std::vector<std::uint8_t> image = BuiltinImage();
    std::vector<std::string> names;
    std::set<int> indices;
    int inNameOrder = 0;
    int percussion = 0;
    for (std::size_t i = 0; i < 192; ++i) {
        const std::size_t at = kBankHeaderSize + kNameRecordSize * i;
        const std::string name(reinterpret_cast<const char*>(&image[at + 3]));
        // Reads both index bytes, unlike the scan, so a wrong high byte would show up here.
        const int index = image[at] | image[at + 1] << 8;
        indices.insert(index);
        inNameOrder += index == static_cast<int>(i);
        if (i < 176) {
            EXPECT_EQ(image[at + 2], 1) << name;
            EXPECT_FALSE(name.empty());
            names.push_back(name);
            // Goes through the stored index, not the loop counter, because data records are not in
            // name order.
            const std::uint8_t* record = &image[2332 + 30 * index];
            if (record[0] == 1) {
                ++percussion;
                EXPECT_TRUE(record[1] >= 6 && record[1] <= 10) << name << " voice " << int{record[1]};
            }
        } else {
            EXPECT_EQ(image[at + 2], 0) << "entry " << i;
            EXPECT_TRUE(name.empty()) << "entry " << i;
        }
        // Record 0 holds index 0 and is exempt; a zero low byte in a later record would end the
        // scan early.
        if (i > 0) {
            EXPECT_NE(image[at], 0) << "index byte of entry " << i;
        }
    }
    EXPECT_EQ(indices.size(), 192u) << "every data record is named once";
    EXPECT_EQ(names.front(), "ABASS1");
    EXPECT_EQ(names.back(), "XYLO3");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_GE(percussion, 5) << "a drum kit for rhythm mode";
    EXPECT_LT(inNameOrder, 192) << "data records are not in name order";
}

TEST(BuiltinBank, SongInstrumentsResolveToTheirFixedRecords) {
    const std::vector<std::uint8_t> image = BuiltinImage();
    for (const FixedInstrument& fixed : kSongInstruments) {
        // Looks the names up in lower case, so the case folding in FindIndex is tested as well.
        std::string lower(fixed.name);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::optional<int> index = FindIndex(image, lower);
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(index.has_value()) << fixed.name;
        EXPECT_EQ(*index, fixed.index) << fixed.name;
        // For BELLS, index 16, the record starts at 2332 + 480 = 2812.
        const auto record = image.begin() + 2332 + 30 * *index;
        EXPECT_TRUE(std::equal(fixed.record.begin(), fixed.record.end(), record)) << fixed.name;
    }
}

// One edit to the text of instruments.txt and a part of the error it must cause. from has to match
// the file to the letter, spacing and comments included.
struct BrokenBank {
    const char* what;
    std::string from;
    std::string to;
    const char* message;
};

TEST(BuiltinBank, LayoutRulesAreEnforcedOnTheList) {
    const std::string text = ReadTextFile(kInstruments);
    // Each edit is meant to break one rule and pass those checked before it. Renaming PIANO1 to
    // PIANO9, for example, keeps the count at 176, so the missing song instrument is what gets
    // reported. The space after a name keeps it from matching a longer one.
    const BrokenBank cases[] = {
        {"song instrument moved", "instrument BELLS index=16", "instrument BELLS index=176",
         "BELLS must have index 16"},
        {"song record changed", "instrument HARP2 index=56                # harp\n  mod: ksl=2",
         "instrument HARP2 index=56                # harp\n  mod: ksl=3", "HARP2 must be 00 00 02 02"},
        {"name before ABASS1", "instrument ABASS2 ", "instrument AAA ", "first name must be ABASS1"},
        {"name after XYLO3", "instrument WOODBLK ", "instrument ZITHER ", "last name must be XYLO3"},
        {"entry count", "entries 192", "entries 193", "192 entries"},
        {"song instrument missing", "instrument PIANO1 ", "instrument PIANO9 ", "needs instrument PIANO1"},
    };
    for (const BrokenBank& c : cases) {
        std::string broken = text;
        const auto at = broken.find(c.from);
        // An edit that no longer matches the file stops the test here; otherwise replace() would
        // throw for the position npos.
        ASSERT_NE(at, std::string::npos) << c.what;
        broken.replace(at, c.from.size(), c.to);
        try {
            // Parsing is inside the try as well, so a CompileError from the parser is also held
            // against the expected message. Other exception types are not caught and fail the
            // test.
            BuildBuiltinBankImage(ParseInstrumentList(broken));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const CompileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace sound_tools
