/*
 * Plays a synthetic one-second sample on the emulated machine and watches voiceStatus as machine
 * time is advanced by hand. Each test fills the sample area before VoiceInit and PlayVoice. The
 * end of the sample is checked one millisecond to either side of the computed moment, so the tests
 * depend on emulated time and not on the host's speed.
 */
#include "intro/sound/voice.h"

#include <gtest/gtest.h>

#include <cstring>

#include "intro/sound/sound_test_support.h"
#include "pc/memory.h"
#include "pc/sound_blaster.h"

namespace intro {
namespace {

// A Creative Voice File of `samples` samples at time constant 147 (9,174 Hz).
void LoadVoice(Intro& intro, std::size_t samples) {
    auto& v = intro.sound.voice.voiceSample;
    v.fill(0);
    // The length is given as a number because the header contains a zero byte, at which a string
    // copy would stop.
    std::memcpy(v.data(), "Creative Voice File\x1A\x1A\x00\x0A\x01\x29\x11", 26);
    // The block length also counts the time constant and the byte after it: 9174 samples give
    // 9176, stored as D8 23 00.
    const std::size_t length = samples + 2;
    const std::uint8_t block[] = {1,
                                  static_cast<std::uint8_t>(length),
                                  static_cast<std::uint8_t>(length >> 8),
                                  static_cast<std::uint8_t>(length >> 16),
                                  147,
                                  0};
    std::memcpy(&v[26], block, sizeof block);
    // Samples follow the 26-byte header and 6 block bytes. The closing zero at 32 + samples must
    // still fit in the area, so samples may be at most 16799.
    for (std::size_t i = 0; i < samples; ++i) v[32 + i] = static_cast<std::uint8_t>(128 + (i % 32));
    v[32 + samples] = 0;
}

// 9,174 samples: one second.
constexpr std::size_t kOneSecond = 9174;
// A sample lasts 256 - 147 = 109 microseconds, so 9174 of them take 999,966,000 ns.
constexpr pc::Nanoseconds kSampleNs = (256 - 147) * 1000;

TEST(Voice, StatusIsNonzeroWhileTheSamplePlaysAndZeroAtItsEnd) {
    testing::SoundFixture f;
    LoadVoice(*f.intro, kOneSecond);
    VoiceInit(*f.intro);
    EXPECT_EQ(f.intro->sound.voiceStatus, 0);
    PlayVoice(*f.intro);
    const pc::Nanoseconds start = f.machine.now();
    EXPECT_NE(f.intro->sound.voiceStatus, 0);
    f.machine.advanceTo(start + kOneSecond * kSampleNs - 1'000'000);
    EXPECT_NE(f.intro->sound.voiceStatus, 0);
    f.machine.advanceTo(start + kOneSecond * kSampleNs + 1'000'000);
    EXPECT_EQ(f.intro->sound.voiceStatus, 0);
    VoiceTerminate(*f.intro);
}

TEST(Voice, PlayingAgainStopsAndStartsFromTheBeginning) {
    testing::SoundFixture f;
    LoadVoice(*f.intro, kOneSecond);
    VoiceInit(*f.intro);
    PlayVoice(*f.intro);
    // At 600 ms about 400 ms remain. Had the second call let the first playback run on, the status
    // would be zero long before the check at 999 ms.
    f.machine.advanceTo(f.machine.now() + 600'000'000);
    PlayVoice(*f.intro);
    const pc::Nanoseconds restart = f.machine.now();
    f.machine.advanceTo(restart + kOneSecond * kSampleNs - 1'000'000);
    EXPECT_NE(f.intro->sound.voiceStatus, 0) << "a full second from the restart";
    f.machine.advanceTo(restart + kOneSecond * kSampleNs + 1'000'000);
    EXPECT_EQ(f.intro->sound.voiceStatus, 0);
}

TEST(Voice, TerminateStopsTheSampleAndGivesBackTheInterrupt) {
    testing::SoundFixture f;
    LoadVoice(*f.intro, kOneSecond);
    // Taken before VoiceInit, so that it holds the vector which VoiceTerminate has to put back.
    const pc::FarPtr before = f.machine.memory().vector(pc::kSoundBlasterVector);
    VoiceInit(*f.intro);
    PlayVoice(*f.intro);
    // Only a tenth of the sample has played, so a zero status afterwards comes from VoiceTerminate
    // and not from the sample's end.
    f.machine.advanceTo(f.machine.now() + 100'000'000);
    VoiceTerminate(*f.intro);
    EXPECT_EQ(f.intro->sound.voiceStatus, 0);
    EXPECT_EQ(f.machine.memory().vector(pc::kSoundBlasterVector), before);
    EXPECT_FALSE(f.machine.soundBlaster()->outputActive());
    EXPECT_FALSE(f.machine.soundBlaster()->speakerOn());
}

TEST(Voice, WithoutACardTheStatusStaysZero) {
    pc::MachineProfile profile = pc::DefaultProfile();
    // The profile has to be changed before the fixture is built, since the machine is constructed
    // from it.
    profile.hasSoundBlaster = false;
    testing::SoundFixture f(profile);
    LoadVoice(*f.intro, kOneSecond);
    VoiceInit(*f.intro);
    PlayVoice(*f.intro);
    EXPECT_EQ(f.intro->sound.voiceStatus, 0);
    f.machine.advanceTo(f.machine.now() + 100'000'000);
    EXPECT_EQ(f.intro->sound.voiceStatus, 0);
    VoiceTerminate(*f.intro);
}

}  // namespace
}  // namespace intro
