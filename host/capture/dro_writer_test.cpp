/*
 * Checks WriteDro by writing real files and reading them back with a separate parser, so a mistake
 * in the writer's layout is not mirrored in the check. Parse turns the delay pairs into a running
 * clock and stamps register writes with absolute milliseconds, which the tests compare with the
 * input. The fixture supplies the path and removes the file afterwards.
 */
#include "host/capture/dro_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {
namespace {

struct DroEvent {
    std::int64_t ms = 0;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    friend bool operator==(const DroEvent&, const DroEvent&) = default;
};

struct Dro {
    std::uint32_t pairs = 0;
    std::uint32_t lengthMs = 0;
    std::vector<DroEvent> events;
    // The clock after the last pair. It should agree with lengthMs, which comes from the header.
    std::int64_t endMs = 0;
};

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is made unsigned before the shift: as an int, a byte of 80h or more shifted by
    // 24 would not fit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// An independent reader of the file layout, as a player reads it.
Dro Parse(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Dro dro;
    EXPECT_GE(b.size(), 26u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "DBRAWOPL");
    EXPECT_EQ(Read32(b, 8), 2u) << "version 2.0";
    dro.pairs = Read32(b, 12);
    dro.lengthMs = Read32(b, 16);
    EXPECT_EQ(b[20], 0) << "OPL2";
    EXPECT_EQ(b[21], 0);
    EXPECT_EQ(b[22], 0);
    const std::uint8_t shortDelay = b[23], longDelay = b[24];
    EXPECT_EQ(shortDelay, 0xFF);
    EXPECT_EQ(longDelay, 0xFE);
    const std::size_t codes = b[25];
    EXPECT_LE(codes, 127u);
    const std::size_t data = 26 + codes;
    EXPECT_EQ(b.size(), data + 2 * std::size_t{dro.pairs});
    std::int64_t ms = 0;
    // Steps over whole pairs; the size check above has already reported a stray byte.
    for (std::size_t at = data; at + 1 < b.size(); at += 2) {
        if (b[at] == shortDelay) {
            ms += b[at + 1] + 1;
        } else if (b[at] == longDelay) {
            ms += (b[at + 1] + 1) * 256;
        } else {
            EXPECT_LT(b[at], codes);
            dro.events.push_back({ms, b[26 + b[at]], b[at + 1]});
        }
    }
    dro.endMs = ms;
    return dro;
}

class DroWriter : public ::testing::Test {
protected:
    // The process id and the test's name keep parallel runs from sharing a file.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
        ("dro_writer_test_" + std::to_string(::getpid()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dro");
    void TearDown() override { std::filesystem::remove(path); }
};

// Writes 0.4 ms apart: each delay comes from the rounded times, so write k
// stands at round(0.4 k) ms and the total does not drift.
TEST_F(DroWriter, DelaysCarryTheRoundingSoItNeverAccumulates) {
    std::vector<pc::OplWrite> writes;
    for (int k = 0; k < 1000; ++k) writes.push_back({k * 400'000LL, 0xA0, static_cast<std::uint8_t>(k)});
    std::string error;
    ASSERT_TRUE(WriteDro(path, writes, error)) << error;
    const Dro dro = Parse(path);
    ASSERT_EQ(dro.events.size(), writes.size());
    for (std::size_t k = 0; k < writes.size(); ++k) {
        ASSERT_EQ(dro.events[k].ms, (writes[k].time + 500'000) / 1'000'000) << k;
        ASSERT_EQ(dro.events[k].value, writes[k].value);
    }
    EXPECT_EQ(dro.lengthMs, 400u);  // the last write at 399.6 ms
    EXPECT_EQ(dro.endMs, 400);
}

TEST_F(DroWriter, RoundTripsRegistersValuesAndLongGaps) {
    // The gap of 70,000 ms needs two long delays and a short one of 112 ms. The next gap is
    // exactly 256 ms, the most that one short delay can hold.
    const std::vector<pc::OplWrite> writes{
        {0, 0x01, 0x20},
        {1'000'000, 0x20, 0x01},
        {1'200'000, 0xBD, 0x20},       // same millisecond: no delay
        {70'001'000'000, 0xB0, 0x32},  // 70 s later: long delays
        {70'001'000'000 + 256'000'000, 0xF5, 0x03},
        {70'400'000'000, 0xC8, 0x0E},
    };
    std::string error;
    ASSERT_TRUE(WriteDro(path, writes, error)) << error;
    const Dro dro = Parse(path);
    std::vector<DroEvent> expected;
    for (const pc::OplWrite& w : writes) expected.push_back({(w.time + 500'000) / 1'000'000, w.reg, w.value});
    EXPECT_EQ(dro.events, expected);
    EXPECT_EQ(dro.lengthMs, 70'400u);
}

TEST_F(DroWriter, AddressesThatAreNoChipRegisterAreLeftOut) {
    // 06h lies between the single registers, 26h has column 6, A9h is past channel 8 and F6h is
    // past the last slot. 35h is the last slot of its group and must stay.
    const std::vector<pc::OplWrite> writes{{0, 0x06, 1}, {0, 0x26, 2}, {0, 0xA9, 3}, {0, 0xF6, 4}, {0, 0x35, 5}};
    std::string error;
    ASSERT_TRUE(WriteDro(path, writes, error)) << error;
    const Dro dro = Parse(path);
    ASSERT_EQ(dro.events.size(), 1u);
    EXPECT_EQ(dro.events[0].reg, 0x35);
}

// Every YM3812 register written once: they all fit the codemap.
TEST_F(DroWriter, EveryRegisterOfTheChipFitsTheCodemap) {
    // The loop also writes the gaps between registers, which the writer drops. What stays is 6
    // single registers, 3 groups of 9 channels and 5 groups of 18 slots: 6 + 27 + 90 = 123.
    std::vector<pc::OplWrite> writes;
    for (int reg = 0x01; reg <= 0xF5; ++reg) writes.push_back({0, static_cast<std::uint8_t>(reg), 0});
    std::string error;
    ASSERT_TRUE(WriteDro(path, writes, error)) << error;
    EXPECT_EQ(Parse(path).events.size(), 123u);
}

TEST_F(DroWriter, AnUnwritablePlaceFailsWithTheFileNamedAndLeavesNothing) {
    // The fixture's path was not created in this test, so the directories below it do not exist
    // either.
    const std::filesystem::path bad = path / "no" / "such" / "dir.dro";
    std::string error;
    EXPECT_FALSE(WriteDro(bad, std::vector<pc::OplWrite>{{0, 0x20, 1}}, error));
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(bad));
}

}  // namespace
}  // namespace host
