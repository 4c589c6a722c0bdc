#include "intro/sound/music.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "intro/sound/bank.h"
#include "intro/sound/song.h"
#include "intro/sound/sound_test_support.h"
#include "pc/memory.h"
#include "pc/opl.h"
#include "pc/pit.h"

namespace intro {
namespace {

using testing::RegisterWrite;
using testing::RegisterWrites;
using testing::SongVoice;

// Bank INS0..INS7 (record k: KSL k % 4, TL k), the song loaded and parsed,
// the music started, the log cleared.
void Prepare(testing::SoundFixture& f, std::uint8_t mode, const std::vector<SongVoice>& voices) {
    testing::LoadBankImage(*f.intro, testing::NumberedBank(8));
    ParseBank(*f.intro);
    testing::LoadSongImage(*f.intro, testing::BuildSong(mode, voices));
    ParseSong(*f.intro);
    StartMusic(*f.intro);
    f.intro->sequence.sequencer.songRunning = 1;
    f.fm.take();
}

// One song step: the skipped tick before it, if one is due, then the step.
RegisterWrites Step(testing::SoundFixture& f) {
    if (f.intro->sound.playback.tickDivider > 0) SongStep(*f.intro);
    SongStep(*f.intro);
    return f.fm.take();
}

bool Wrote(const RegisterWrites& w, std::uint8_t reg) {
    return std::any_of(w.begin(), w.end(), [&](const RegisterWrite& x) { return x.reg == reg; });
}

// The last value written to `reg`.
std::optional<std::uint8_t> ValueOf(const RegisterWrites& w, std::uint8_t reg) {
    for (auto x = w.rbegin(); x != w.rend(); ++x) {
        if (x->reg == reg) return x->value;
    }
    return std::nullopt;
}

void NextTimerTick(pc::Machine& m) {
    const std::uint64_t before = m.pit().ticksSincePowerOn();
    while (m.pit().ticksSincePowerOn() == before) m.advanceTo(m.now() + 100'000);
}

// Instrument k on voice 1: register 40h (modulator 00h) gets KSL << 6 | TL.
std::optional<int> InstrumentOnVoice1(const RegisterWrites& w) {
    const auto v = ValueOf(w, 0x40);
    if (!v || !Wrote(w, 0xC0)) return std::nullopt;
    return *v & 0x3F;
}

bool KeyedOn(const RegisterWrites& w, int channel, std::uint8_t fnumLow) {
    const auto b = ValueOf(w, static_cast<std::uint8_t>(0xB0 + channel));
    const auto a = ValueOf(w, static_cast<std::uint8_t>(0xA0 + channel));
    return b && (*b & 0x20) && a == fnumLow;
}

TEST(Music, StartMusicClearsTheChipAndFixesTheRhythmPitches) {
    for (std::uint8_t mode : {kMelodicMode, kRhythmMode}) {
        SCOPED_TRACE(mode == kMelodicMode ? "melodic" : "rhythm");
        testing::SoundFixture f;
        testing::LoadSongImage(*f.intro, testing::BuildSong(mode, {}));
        ParseSong(*f.intro);
        StartMusic(*f.intro);
        const RegisterWrites w = f.fm.take();
        ASSERT_GE(w.size(), 245u + 4);
        const std::size_t first = mode == kRhythmMode ? 1 : 0;
        if (mode == kRhythmMode) {
            EXPECT_EQ(w[0], (RegisterWrite{0xBD, 0x20}));
        }
        EXPECT_EQ(w[first], (RegisterWrite{0x01, 0x00}));
        const RegisterWrites tail(w.end() - 4, w.end());
        EXPECT_EQ(tail, (RegisterWrites{{0xA7, 0x01}, {0xB7, 0x0A}, {0xA8, 0x57}, {0xB8, 0x09}}));
        EXPECT_EQ(f.intro->sound.fm.rhythmBits, mode == kRhythmMode ? 0x20 : 0);
        EXPECT_EQ(f.machine.opl()->registerValue(0xBD), mode == kRhythmMode ? 0x20 : 0);
    }
}

// Through the real timer: nothing while songRunning is 0, then a step on the
// first tick after it becomes 1 and on every second tick after that.
TEST(Music, StepsOnEverySecondTickFromTheTickAfterSongRunning) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {100, {{60, 1}, {62, 1}, {64, 98}}};
    testing::LoadBankImage(*f.intro, testing::NumberedBank(8));
    ParseBank(*f.intro);
    testing::LoadSongImage(*f.intro, testing::BuildSong(kMelodicMode, voices));
    ParseSong(*f.intro);
    StartMusic(*f.intro);
    f.intro->sequence.sequencer.songRunning = 0;
    SaveTickVector(*f.intro);
    InstallTickHandler(*f.intro);
    f.fm.take();
    for (int i = 0; i < 10; ++i) NextTimerTick(f.machine);
    EXPECT_TRUE(f.fm.writes().empty());
    EXPECT_EQ(f.intro->sound.playback.songTick, 0);

    f.intro->sequence.sequencer.songRunning = 1;
    std::vector<std::uint16_t> songTicks;
    std::vector<bool> wrote;
    for (int i = 0; i < 7; ++i) {
        NextTimerTick(f.machine);
        songTicks.push_back(f.intro->sound.playback.songTick);
        wrote.push_back(!f.fm.take().empty());
    }
    EXPECT_EQ(songTicks, (std::vector<std::uint16_t>{1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(wrote, (std::vector<bool>{true, false, true, false, true, false, false}))
        << "notes change at song ticks 0, 1 and 2 only";
    RestoreTickVector(*f.intro);
    EXPECT_EQ(f.machine.memory().vector(0x1C), f.intro->sound.playback.savedTickVector);
}

TEST(Music, TimbreChangesAtTheirTicks) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {12, {{60, 12}}, {{0, "ins1"}, {3, "ins2"}, {7, "ins5"}}};
    Prepare(f, kMelodicMode, voices);
    std::vector<int> changes(12, -1);
    for (int s = 0; s < 12; ++s) changes[s] = InstrumentOnVoice1(Step(f)).value_or(-1);
    EXPECT_EQ(changes, (std::vector<int>{1, -1, -1, 2, -1, -1, -1, 5, -1, -1, -1, -1}));
}

// Only the first of two events at one tick applies; the second never meets
// its tick again and holds back every later event of the voice.
TEST(Music, TwoTimbreEventsAtOneTickApplyOnlyTheFirst) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {12, {{60, 12}}, {{0, "ins1"}, {0, "ins2"}, {5, "ins3"}}};
    Prepare(f, kMelodicMode, voices);
    std::vector<int> changes;
    for (int s = 0; s < 12; ++s) changes.push_back(InstrumentOnVoice1(Step(f)).value_or(-1));
    EXPECT_EQ(changes, (std::vector<int>{1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(f.intro->sound.song.voices[0].timbreDone, 1);
}

TEST(Music, UnknownInstrumentChangesNothingAndTheNextOneApplies) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {6, {{60, 6}}, {{0, "nosuch"}, {2, "ins4"}}};
    Prepare(f, kMelodicMode, voices);
    EXPECT_FALSE(InstrumentOnVoice1(Step(f)).has_value());
    Step(f);
    EXPECT_EQ(InstrumentOnVoice1(Step(f)), 4);
}

// The duration-0 note sounds for one step; the voice's later notes then
// start a step later than their ticks, while timbres keep to songTick.
TEST(Music, DurationZeroNoteSoundsOneStepAndDelaysTheVoice) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {4, {{60, 0}, {62, 2}, {64, 2}}, {{0, "ins1"}, {2, "ins2"}}};
    voices[1] = {20, {{50, 20}}};
    Prepare(f, kMelodicMode, voices);
    std::vector<std::uint8_t> noteOn;
    std::vector<int> timbre;
    for (int s = 0; s < 6; ++s) {
        const RegisterWrites w = Step(f);
        const auto b = ValueOf(w, 0xB0);
        noteOn.push_back(b && (*b & 0x20) ? ValueOf(w, 0xA0).value() : 0);
        timbre.push_back(InstrumentOnVoice1(w).value_or(-1));
    }
    // C (57h), D (81h), E (B1h)
    EXPECT_EQ(noteOn, (std::vector<std::uint8_t>{0x57, 0x81, 0, 0xB1, 0, 0}));
    EXPECT_EQ(timbre, (std::vector<int>{1, -1, 2, -1, -1, -1}));
}

// When no voice has a note running, the song is rewound in that step.
TEST(Music, StepWithNoNoteRunningRewinds) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {2, {{60, 0}, {62, 0}, {64, 2}}};
    Prepare(f, kMelodicMode, voices);
    Step(f);
    EXPECT_EQ(f.intro->sound.playback.songTick, 0) << "the first step held only a duration-0 note";
    EXPECT_EQ(f.intro->sound.playback.tickDivider, -1);
}

// The song of the intro's shape: voices 1-5 and 7-9 818 ticks, voice 6 816.
std::vector<SongVoice> SongOf818() {
    std::vector<SongVoice> voices(kSongVoices);
    for (int v = 0; v < 9; ++v) {
        const auto note = static_cast<std::uint16_t>(48 + v);
        voices[v] = {818, {{note, 409}, {static_cast<std::uint16_t>(note + 12), 409}}, {{0, "ins1"}}};
    }
    voices[5] = {816, {{53, 408}, {65, 408}}, {{0, "ins1"}}};
    voices[9] = {0, {}, {{0, "ins2"}}};
    voices[10] = {0, {}, {{0, "ins2"}}};
    return voices;
}

TEST(Music, RewindsAfterTick818AndStartsAgainOnTheNextTick) {
    testing::SoundFixture f;
    Prepare(f, kMelodicMode, SongOf818());
    for (int s = 0; s <= 817; ++s) {
        Step(f);
        ASSERT_EQ(f.intro->sound.playback.songTick, s + 1);
    }
    // Step 818: every note has run out; the rewind keys all voices off.
    const RegisterWrites rewind = Step(f);
    EXPECT_EQ(f.intro->sound.playback.songTick, 0);
    EXPECT_EQ(f.intro->sound.playback.tickDivider, -1);
    for (int c = 0; c < 9; ++c) {
        const auto b = ValueOf(rewind, static_cast<std::uint8_t>(0xB0 + c));
        ASSERT_TRUE(b.has_value()) << c;
        EXPECT_EQ(*b & 0x20, 0) << c;
    }
    // The very next timer tick runs the repeat's first step.
    SongStep(*f.intro);
    const RegisterWrites again = f.fm.take();
    EXPECT_EQ(f.intro->sound.playback.songTick, 1);
    EXPECT_TRUE(KeyedOn(again, 0, 0x57));  // voice 1, note 48 (C)
    EXPECT_EQ(InstrumentOnVoice1(again), 1);
}

TEST(Music, RepeatsEvery1637TimerTicks) {
    testing::SoundFixture f;
    Prepare(f, kMelodicMode, SongOf818());
    int ticks = 0;
    bool rewound = false;
    SongStep(*f.intro);  // song tick 0
    do {
        SongStep(*f.intro);
        ++ticks;
        rewound |= f.intro->sound.playback.songTick == 0;
    } while (!rewound || f.intro->sound.playback.songTick != 1);
    EXPECT_EQ(ticks, 1637);
}

TEST(Music, VoiceSixKeepsItsLastNoteOnUntilTheRewind) {
    testing::SoundFixture f;
    Prepare(f, kMelodicMode, SongOf818());
    for (int s = 0; s <= 408; ++s) Step(f);  // voice 6's last note starts at 408
    bool keyedOffBeforeRewind = false;
    for (int s = 409; s <= 817; ++s) keyedOffBeforeRewind |= Wrote(Step(f), 0xB5);
    EXPECT_FALSE(keyedOffBeforeRewind);
    EXPECT_EQ(f.machine.opl()->registerValue(0xB5) & 0x20, 0x20);
    const RegisterWrites rewind = Step(f);
    EXPECT_EQ(ValueOf(rewind, 0xB5).value_or(0xFF) & 0x20, 0);
}

TEST(Music, MelodicModeNeverStepsVoices10And11) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {10, {{60, 10}}};
    voices[9] = {40, {{70, 40}}, {{0, "ins3"}}};
    voices[10] = {40, {{72, 40}}, {{0, "ins3"}}};
    Prepare(f, kMelodicMode, voices);
    for (int s = 0; s < 11; ++s) {
        const RegisterWrites w = Step(f);
        for (int reg : {0xA9, 0xAA, 0xB9, 0xBA, 0xC9, 0xCA}) {
            EXPECT_FALSE(Wrote(w, static_cast<std::uint8_t>(reg))) << s;
        }
    }
    EXPECT_EQ(f.intro->sound.playback.songTick, 0) << "the rewind came after voice 1's 10 ticks";
    EXPECT_EQ(f.intro->sound.song.voices[9].timbreDone, 0);
}

TEST(Music, RhythmModeStepsAllElevenVoices) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[10] = {4, {{60, 4}}};  // hi-hat
    Prepare(f, kRhythmMode, voices);
    // The note-off of the voice's (empty) last note, then the note-on.
    EXPECT_EQ(Step(f), (RegisterWrites{{0xBD, 0x20}, {0xBD, 0x21}}));
}

// At exit: the first ResetSong keys every voice off at its pitch, the second
// writes the cleared registers.
TEST(Music, DoubleResetLeavesEveryVoiceKeyedOffWithPitchZero) {
    testing::SoundFixture f;
    Prepare(f, kMelodicMode, SongOf818());
    for (int s = 0; s < 10; ++s) Step(f);
    ResetSong(*f.intro);
    const RegisterWrites first = f.fm.take();
    EXPECT_EQ(ValueOf(first, 0xA0), 0x57) << "keyed off at its pitch";
    ResetSong(*f.intro);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(f.machine.opl()->registerValue(static_cast<std::uint8_t>(0xA0 + c)), 0) << c;
        EXPECT_EQ(f.machine.opl()->registerValue(static_cast<std::uint8_t>(0xB0 + c)), 0) << c;
    }
}

// A note track that the parse cut at the image's end: playback reads no
// event beyond it, step after step.
TEST(Music, PlaybackStaysInsideTheNotesTheParseFound) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {30000, {}};
    std::vector<std::uint8_t> image = testing::BuildSong(kMelodicMode, voices);
    image.resize(201 + 2 + 6 + 15 + 2);  // the rest of the image: events (0, 0)
    testing::LoadBankImage(*f.intro, testing::NumberedBank(8));
    ParseBank(*f.intro);
    testing::LoadSongImage(*f.intro, image);
    ParseSong(*f.intro);
    StartMusic(*f.intro);
    f.intro->sequence.sequencer.songRunning = 1;
    const VoicePlayState& one = f.intro->sound.song.voices[0];
    ASSERT_GT(one.noteEnd + 4, kSongImageSize);
    for (int s = 0; s < 4000; ++s) {
        SongStep(*f.intro);
        ASSERT_LE(one.noteNext, one.noteEnd);
    }
}

// Durations whose sum passes 32,767 look negative to playback: it would
// read on past the track, but stops where the parse stopped.
TEST(Music, DurationsPastTheSignedRangeStopAtTheTracksEnd) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices(kSongVoices);
    voices[0] = {100, {{60, 50}, {62, 39950}}, {{0, "ins1"}}};
    voices[1] = {30000, {{50, 30000}}};
    Prepare(f, kMelodicMode, voices);
    const VoicePlayState& one = f.intro->sound.song.voices[0];
    for (int s = 0; s < 200; ++s) {
        Step(f);
        ASSERT_LE(one.noteNext, one.noteEnd);
    }
    EXPECT_EQ(one.noteNext, one.noteEnd);
}

}  // namespace
}  // namespace intro
