/*
 * Compiles small scores with ParseScore, builds the image and reads it back at fixed byte offsets.
 * The first test uses empty voices, so the header and tempo track can be checked at known places.
 * The second walks a moving offset through two filled voices, where a track of the wrong size
 * shifts every later check.
 */
#include "tools/sound/rol_image.h"

#include "tools/sound/score.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace sound_tools {
namespace {

// Low byte first: 0x10 0x03 reads as 784.
unsigned Word(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// Joins two words, low word first, and reinterprets the 32 bits. Word returns unsigned, so the
// shift by 16 cannot run into a sign bit.
float Float(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(Word(b, at) | (Word(b, at + 2) << 16)));
}
// Reads up to the first NUL, so one must follow at or after the offset. The names checked here are
// shorter than their fields, and the padding ends them.
std::string Text(const std::vector<std::uint8_t>& b, std::size_t at) { return reinterpret_cast<const char*>(&b[at]); }

TEST(RolImage, HeaderAndTempoTrack) {
    const Score score = ParseScore(
        "ticks-per-beat 4 beats-per-measure 2 editor-scale 12 4 mode melodic tempo 120.0\n"
        "tempo-change 0 1.0 tempo-change 784 0.8\n"
        "voice 1 length 0 end voice 2 length 0 end voice 3 length 0 end voice 4 length 0 end\n"
        "voice 5 length 0 end voice 6 length 0 end voice 7 length 0 end voice 8 length 0 end\n"
        "voice 9 length 0 end voice 10 length 0 end voice 11 length 0 end\n");
    const std::vector<std::uint8_t> image = BuildRolImage(score);
    EXPECT_EQ(Word(image, 0), 0u);
    EXPECT_EQ(Word(image, 2), 4u);
    // The score gives no signature, so this is the default. It has 13 characters, which is why the
    // padding check starts at 4 + 13.
    EXPECT_EQ(Text(image, 4), "\\roll\\default");
    for (std::size_t i = 4 + 13; i < 44; ++i) EXPECT_EQ(image[i], 0) << "signature padding " << i;
    EXPECT_EQ(Word(image, 44), 4u);
    EXPECT_EQ(Word(image, 46), 2u);
    EXPECT_EQ(Word(image, 48), 12u);
    EXPECT_EQ(Word(image, 50), 4u);
    EXPECT_EQ(image[52], 0);
    EXPECT_EQ(image[53], 1) << "melodic";
    EXPECT_EQ(Text(image, 182), "Tempo");
    EXPECT_EQ(Float(image, 197), 120.0f);
    EXPECT_EQ(Word(image, 201), 2u);
    // The second tempo event starts at 201 + 2 + 6 = 209, its float two bytes later.
    EXPECT_EQ(Word(image, 209), 784u);
    EXPECT_EQ(Float(image, 211), 0.8f);
    // 11 empty voices: 4 track names of 15 bytes and 4 words each.
    EXPECT_EQ(image.size(), 215u + 11 * (4 * 15 + 4 * 2));
    // Track names count from 0, so voice 1 is "Voix 0". The tempo track ends at 203 + 2 x 6 = 215.
    EXPECT_EQ(Text(image, 215), "Voix 0");
    EXPECT_EQ(Text(image, 215 + 17), "Timbre 0");
}

TEST(RolImage, VoiceTracksStandBackToBack) {
    std::string text =
        "voice 1 length 6 C4:4 r:2 end\n"
        "voice 2 length 8 @harp2/rp vol 0.5 bend 1.0 A4:8 end\n";
    // An instrument event is accepted in a voice of length 0 as long as it stands at tick 0.
    for (int v = 3; v <= 11; ++v) text += "voice " + std::to_string(v) + " length 0 @piano1 end\n";
    const std::vector<std::uint8_t> image = BuildRolImage(ParseScore(text));

    std::size_t at = 203;  // after an empty tempo track
    EXPECT_EQ(Text(image, at), "Voix 0");
    at += 15;
    EXPECT_EQ(Word(image, at), 6u);
    EXPECT_EQ(Word(image, at + 2), 60u);
    EXPECT_EQ(Word(image, at + 4), 4u);
    EXPECT_EQ(Word(image, at + 6), 0u) << "rest";
    EXPECT_EQ(Word(image, at + 8), 2u);
    // Skips the length word and two notes of 4 bytes, then the name of the timbre track.
    at += 10 + 15;
    EXPECT_EQ(Word(image, at), 0u) << "no timbre events";
    at += 2 + 15 + 2 + 15 + 2;  // empty volume and pitch tracks

    EXPECT_EQ(Text(image, at), "Voix 1");
    at += 15 + 2 + 4;
    EXPECT_EQ(Text(image, at), "Timbre 1");
    at += 15;
    ASSERT_EQ(Word(image, at), 1u);
    // Tick 0 in two bytes, the 9-byte field with "rp" kept behind the name's NUL, then three zero
    // bytes.
    const std::uint8_t timbre[14] = {0, 0, 'h', 'a', 'r', 'p', '2', 0, 'r', 'p', 0, 0, 0, 0};
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(image[at + 2 + i], timbre[i]) << "timbre byte " << i;
    at += 2 + 14;
    EXPECT_EQ(Text(image, at), "Volume 1");
    EXPECT_EQ(Word(image, at + 15), 1u);
    EXPECT_EQ(Float(image, at + 19), 0.5f);
    at += 15 + 2 + 6;
    EXPECT_EQ(Text(image, at), "Pitch 1");
    EXPECT_EQ(Float(image, at + 19), 1.0f);
    at += 15 + 2 + 6;
    // Voices 3 to 11: no notes, one timbre event each.
    EXPECT_EQ(image.size(), at + 9 * (4 * 15 + 4 * 2 + 14));
}

}  // namespace
}  // namespace sound_tools
