// The committed voice sample (made by intro/data/sound/make_voice.sh).
#include "tools/sound/source_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace sound_tools {
namespace {

// With the 32 bytes ahead of the samples and the terminator, the file is 16819 bytes, 13 less than
// kSampleArea.
constexpr std::size_t kSamples = 16786;
constexpr std::size_t kSampleArea = 16832;

std::string Sample() { return ReadTextFile(std::string(XP_SOUND_DATA_DIR) + "/voice.voc"); }
// Plain char may be signed, so without the cast bytes from 0x80 up would turn into huge unsigned
// values. at() throws if the file is too short.
unsigned Byte(const std::string& s, std::size_t at) { return static_cast<unsigned char>(s.at(at)); }

TEST(VoiceSample, CreativeVoiceFileWithOneSoundBlockAndATerminator) {
    const std::string voc = Sample();
    EXPECT_EQ(voc.substr(0, 20), std::string("Creative Voice File\x1A"));
    // Fields are stored low byte first. 0x1A is 26, where the block type is read below.
    EXPECT_EQ(Byte(voc, 20) | Byte(voc, 21) << 8, 0x1Au) << "data offset";
    EXPECT_EQ(Byte(voc, 22) | Byte(voc, 23) << 8, 0x010Au) << "version";
    // Derived from the version: ~0x010A + 0x1234, kept to 16 bits, is 0x1129.
    EXPECT_EQ(Byte(voc, 24) | Byte(voc, 25) << 8, 0x1129u) << "check value";
    EXPECT_EQ(Byte(voc, 26), 1u) << "sound data block";
    // The length also counts the two bytes before the samples, the time constant and the format.
    EXPECT_EQ(Byte(voc, 27) | Byte(voc, 28) << 8 | Byte(voc, 29) << 16, kSamples + 2) << "block length";
    // The constant is 256 - 1,000,000 / rate, so 147 means 109 microseconds per sample, about 9174
    // Hz.
    EXPECT_EQ(Byte(voc, 30), 147u) << "time constant: 1,000,000 / 109 Hz";
    EXPECT_EQ(Byte(voc, 31), 0u) << "8-bit unsigned";
    ASSERT_EQ(voc.size(), 32 + kSamples + 1);
    EXPECT_EQ(Byte(voc, voc.size() - 1), 0u) << "terminator block";
    EXPECT_LE(voc.size(), kSampleArea);
}

TEST(VoiceSample, SpeechIsLoudUnclippedAndFadesAtTheEnds) {
    const std::string voc = Sample();
    ASSERT_EQ(voc.size(), 32 + kSamples + 1);
    double energy = 0;
    unsigned low = 255, high = 0;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const unsigned s = Byte(voc, 32 + i);
        low = std::min(low, s);
        high = std::max(high, s);
        // Unsigned 8-bit sound rests at 128, so loudness is measured from there.
        energy += (s - 128.0) * (s - 128.0);
    }
    const double rms = std::sqrt(energy / kSamples);
    EXPECT_GT(rms, 8.0) << "speech, not silence";
    EXPECT_GT(low, 0u) << "not clipped";
    EXPECT_LT(high, 255u) << "not clipped";
    EXPECT_GT(high - low, 128u) << "uses most of the 8-bit range";
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_NEAR(Byte(voc, 32 + i), 128.0, 4.0) << "lead-in sample " << i;
        // Counts back from the last sample, at byte 16817; the terminator after it is not sound.
        EXPECT_NEAR(Byte(voc, 32 + kSamples - 1 - i), 128.0, 4.0) << "tail sample " << i;
    }
}

}  // namespace
}  // namespace sound_tools
