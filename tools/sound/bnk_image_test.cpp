#include "tools/sound/bnk_image.h"

#include "tools/sound/instrument_list.h"

#include <gtest/gtest.h>

#include <string>

namespace sound_tools {
namespace {

unsigned Word(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
unsigned long Long(const std::vector<std::uint8_t>& b, std::size_t at) { return Word(b, at) | (Word(b, at + 2) << 16); }
std::string Name(const std::vector<std::uint8_t>& b, std::size_t record) {
    return std::string(reinterpret_cast<const char*>(&b[record + 3]));
}

// Three instruments in a five-entry bank; the data order differs from the name order.
InstrumentList SmallBank() {
    Instrument zither{"ZITHER", 0, 0, 0, {}, {}, 1};
    zither.mod.mult = 3;
    Instrument alto{"ALTO", 2, 0, 0, {}, {}, 2};
    alto.car.tl = 9;
    Instrument hihat{"HIHAT", 1, 1, 10, {}, {}, 3};
    return InstrumentList{5, {zither, alto, hihat}};
}

TEST(BnkImage, HeaderSortedNamesFreeEntriesAndRecordsByIndex) {
    const std::vector<std::uint8_t> image = BuildBankImage(SmallBank());
    ASSERT_EQ(image.size(), 28u + 5 * 12 + 5 * 30);
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(std::string(image.begin() + 2, image.begin() + 8), "ADLIB-");
    EXPECT_EQ(Word(image, 8), 3u) << "in use";
    EXPECT_EQ(Word(image, 10), 5u) << "entries";
    EXPECT_EQ(Long(image, 12), 28u);
    EXPECT_EQ(Long(image, 16), 88u);
    for (std::size_t i = 20; i < 28; ++i) EXPECT_EQ(image[i], 0) << "reserved byte " << i;

    struct Entry {
        std::string name;
        unsigned index;
        int used;
    };
    const Entry expected[] = {{"ALTO", 2, 1}, {"HIHAT", 1, 1}, {"ZITHER", 0, 1}, {"", 3, 0}, {"", 4, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t at = 28 + 12 * i;
        EXPECT_EQ(Name(image, at), expected[i].name) << "name record " << i;
        EXPECT_EQ(Word(image, at), expected[i].index) << "name record " << i;
        EXPECT_EQ(image[at + 2], expected[i].used) << "name record " << i;
    }
    EXPECT_EQ(image[88 + 0 * 30 + 3], 3) << "ZITHER's modulator mult in record 0";
    EXPECT_EQ(image[88 + 1 * 30 + 0], 1) << "HIHAT percussive in record 1";
    EXPECT_EQ(image[88 + 1 * 30 + 1], 10) << "HIHAT voice in record 1";
    EXPECT_EQ(image[88 + 2 * 30 + 23], 9) << "ALTO's carrier tl in record 2";
    for (std::size_t i = 88 + 3 * 30; i < image.size(); ++i) EXPECT_EQ(image[i], 0) << "free record byte " << i;
}

TEST(BnkImage, NameScanStopsAtTheFirstZeroIndexAfterTheFirstRecord) {
    // The first name (ALTO) has index 2, so the scan runs past the free entries
    // until the record of index 0 (ZITHER, third) stops it.
    EXPECT_EQ(ScanNameList(BuildBankImage(SmallBank())), 2u);
    InstrumentList list = SmallBank();
    list.instruments[0].index = 2;  // ZITHER
    list.instruments[1].index = 0;  // ALTO: first name, index 0
    // Data starts with ALTO's record, whose percussive flag 0 ends the scan there.
    EXPECT_EQ(ScanNameList(BuildBankImage(list)), 5u);
}

}  // namespace
}  // namespace sound_tools
