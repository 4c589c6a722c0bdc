/*
 * Checks the FM layer mainly by the exact, ordered list of register writes that each call
 * produces. The table-driven tests build a new fixture per case, set melodic or rhythm mode, make
 * the call and compare the writes taken from the fixture's log. Note cases feed the pair returned
 * by the note-on into the note-off, so each one covers a whole key-on and key-off. Two tests look
 * past the log, at the time between port accesses and at the value the chip model holds after a
 * reset.
 */
#include "intro/sound/fm.h"

#include <gtest/gtest.h>

#include "intro/sound/sound_test_support.h"
#include "pc/opl.h"

namespace intro {
namespace {

using testing::RegisterWrites;

// "BASSHARP": a melodic two-operator instrument (voice-number byte 0).
const InstrumentRecord kBassHarp =
    testing::Record({0x00, 0x00, 0x01, 0x00, 0x07, 0x0F, 0x00, 0x00, 0x09, 0x01, 0x2D, 0x01, 0x01, 0x00, 0x01,
                     0x00, 0x01, 0x6E, 0x0F, 0x07, 0x00, 0x02, 0x03, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00});
// A tom-tom (voice-number byte 8) with every field different.
const InstrumentRecord kTomTom = testing::Record({1, 8,                                        // flag, voice number
                                                  2, 3, 4, 5,  6,  1, 7,  8,  9,  0, 1, 1, 0,  // modulator
                                                  1, 2, 0, 10, 11, 0, 12, 13, 14, 1, 0, 0, 0,  // carrier
                                                  2, 3});                                      // wave selects
// A two-operator bass drum instrument (voice-number byte 6).
const InstrumentRecord kBassDrum = [] {
    // Must stay below kBassHarp, which has to be initialised before it is copied. Only the
    // voice-number byte changes, so the expected values equal BASSHARP's, moved to operators 10h
    // and 13h.
    InstrumentRecord r = kBassHarp;
    r.bytes[1] = 6;
    return r;
}();

// BASSHARP on voice 4 (channel 3, operators 08h and 0Bh): C3h, the
// carrier's five registers, then the modulator's.
const RegisterWrites kBassHarpOnVoice4{{0xC3, 0x0E}, {0x2B, 0x41}, {0x4B, 0x00}, {0x6B, 0xF2},
                                       {0x8B, 0x73}, {0xEB, 0x00}, {0x28, 0xC0}, {0x48, 0x6D},
                                       {0x68, 0xF9}, {0x88, 0x01}, {0xE8, 0x01}};
// The tom-tom's modulator parameters on its own operator 12h.
const RegisterWrites kTomTomOperator{{0x32, 0x73}, {0x52, 0x89}, {0x72, 0x57}, {0x92, 0x68}, {0xF2, 0x02}};

// An empty expected list means that the call must leave the chip untouched.
struct InstrumentCase {
    const char* name;
    std::uint8_t mode;
    std::int16_t voice;
    const InstrumentRecord* instrument;
    RegisterWrites expected;
};

// Register values are packed from one-byte fields. The tom-tom's modulator has key scale level 2
// and total level 9, so 52h gets 2 << 6 | 9 = 89h. Its feedback 4 and connection byte 0 give C8h
// the value 4 << 1 | 1 = 09h: the connection bit is the byte inverted.
TEST(FmLayer, SetInstrumentWritesTheOperatorRegistersInOrder) {
    // Mode and voice-number byte together choose the percussion path, not the voice argument: in
    // rhythm mode the tom-tom reaches operator 12h even when sent to voice 2. A two-operator
    // record needs a voice from 1 to 9, or nothing is written.
    const InstrumentCase cases[] = {
        {"melodic instrument, melodic mode", kMelodicMode, 4, &kBassHarp, kBassHarpOnVoice4},
        {"melodic instrument, rhythm mode", kRhythmMode, 4, &kBassHarp, kBassHarpOnVoice4},
        {"percussion instrument on its voice, rhythm mode", kRhythmMode, 9, &kTomTom, kTomTomOperator},
        {"percussion instrument on another voice, rhythm mode", kRhythmMode, 2, &kTomTom, kTomTomOperator},
        {"percussion instrument, melodic mode: two operators on channel 8",
         kMelodicMode,
         9,
         &kTomTom,
         {{0xC8, 0x09},
          {0x35, 0x82},
          {0x55, 0x4E},
          {0x75, 0xAC},
          {0x95, 0xBD},
          {0xF5, 0x03},
          {0x32, 0x73},
          {0x52, 0x89},
          {0x72, 0x57},
          {0x92, 0x68},
          {0xF2, 0x02}}},
        {"bass drum: two operators on channel 6",
         kRhythmMode,
         7,
         &kBassDrum,
         {{0xC6, 0x0E},
          {0x33, 0x41},
          {0x53, 0x00},
          {0x73, 0xF2},
          {0x93, 0x73},
          {0xF3, 0x00},
          {0x30, 0xC0},
          {0x50, 0x6D},
          {0x70, 0xF9},
          {0x90, 0x01},
          {0xF0, 0x01}}},
        {"voice 0", kRhythmMode, 0, &kBassHarp, {}},
        {"voice -1", kMelodicMode, -1, &kTomTom, {}},
        {"voice 10, melodic mode", kMelodicMode, 10, &kBassHarp, {}},
        {"voice 11, melodic mode", kMelodicMode, 11, &kTomTom, {}},
        {"voice 10, rhythm mode, two operators: no channel", kRhythmMode, 10, &kBassHarp, {}},
    };
    for (const InstrumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SoundFixture f;
        f.intro->sound.fm.songMode = c.mode;
        FmSetInstrument(*f.intro, c.voice, *c.instrument);
        const RegisterWrites writes = f.fm.take();
        EXPECT_EQ(writes, c.expected) << testing::Describe(writes);
    }
}

// Byte 11 would be index 11 - 7 = 4 in the four-entry percussion table, so the instrument has to
// be dropped. No mode is set here, so the test relies on the fixture's initial songMode.
TEST(FmLayer, PercussionInstrumentWithoutAnOperatorWritesNothing) {
    testing::SoundFixture f;
    InstrumentRecord r = kTomTom;
    r.bytes[1] = 11;
    FmSetInstrument(*f.intro, 8, r);
    EXPECT_TRUE(f.fm.writes().empty());
}

struct NoteCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t voice;
    std::uint16_t note;
    RegisterWrites on;
    NoteRegisters returned;
    RegisterWrites off;
};

// Rhythm mode starts from rhythmBits 20h, as the music start leaves it.
TEST(FmLayer, NoteOnAndOffWriteFrequencyKeyAndRhythmBits) {
    // A pitched note splits into block note / 12 - 1 and semitone note % 12. Note 69 gives block 4
    // and semitone 9, F-number 241h: A0h gets 41h and B0h gets 20h | 4 << 2 | 2 = 32h. Release
    // drops only the key-on bit, leaving 12h. For the snare drum, top cymbal and hi-hat the
    // returned pair is the note number's high and low byte, so 12Ch comes back as 01h, 2Ch.
    const NoteCase cases[] = {
        {"melodic voice 1, A in block 4",
         kMelodicMode,
         1,
         69,
         {{0xA0, 0x41}, {0xB0, 0x32}},
         {0x32, 0x41},
         {{0xB0, 0x12}, {0xA0, 0x41}}},
        {"melodic mode voice 8",
         kMelodicMode,
         8,
         60,
         {{0xA7, 0x57}, {0xB7, 0x31}},
         {0x31, 0x57},
         {{0xB7, 0x11}, {0xA7, 0x57}}},
        {"rhythm mode voice 3",
         kRhythmMode,
         3,
         33,
         {{0xA2, 0x41}, {0xB2, 0x26}},
         {0x26, 0x41},
         {{0xB2, 0x06}, {0xA2, 0x41}}},
        {"bass drum: pitch without key-on, then BDh",
         kRhythmMode,
         7,
         69,
         {{0xA6, 0x41}, {0xB6, 0x12}, {0xBD, 0x30}},
         {0x12, 0x41},
         {{0xB6, 0x12}, {0xA6, 0x41}, {0xBD, 0x20}}},
        {"snare drum: no pitch", kRhythmMode, 8, 60, {{0xBD, 0x28}}, {0x00, 0x3C}, {{0xBD, 0x20}}},
        {"tom-tom: pitch of its note",
         kRhythmMode,
         9,
         60,
         {{0xA8, 0x57}, {0xB8, 0x11}, {0xBD, 0x24}},
         {0x11, 0x57},
         {{0xB8, 0x11}, {0xA8, 0x57}, {0xBD, 0x20}}},
        {"top cymbal", kRhythmMode, 10, 0x12C, {{0xBD, 0x22}}, {0x01, 0x2C}, {{0xBD, 0x20}}},
        {"hi-hat", kRhythmMode, 11, 48, {{0xBD, 0x21}}, {0x00, 0x30}, {{0xBD, 0x20}}},
        {"note 12: C in block 0",
         kMelodicMode,
         2,
         12,
         {{0xA1, 0x57}, {0xB1, 0x21}},
         {0x21, 0x57},
         {{0xB1, 0x01}, {0xA1, 0x57}}},
        {"note 107: B in block 7",
         kMelodicMode,
         2,
         107,
         {{0xA1, 0x87}, {0xB1, 0x3E}},
         {0x3E, 0x87},
         {{0xB1, 0x1E}, {0xA1, 0x87}}},
        {"note 5, below the table: block 0",
         kMelodicMode,
         1,
         5,
         {{0xA0, 0xC9}, {0xB0, 0x21}},
         {0x21, 0xC9},
         {{0xB0, 0x01}, {0xA0, 0xC9}}},
        {"note 120, above block 7: block 7",
         kMelodicMode,
         1,
         120,
         {{0xA0, 0x57}, {0xB0, 0x3D}},
         {0x3D, 0x57},
         {{0xB0, 0x1D}, {0xA0, 0x57}}},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SoundFixture f;
        f.intro->sound.fm.songMode = c.mode;
        // Percussion bits are combined with this value before BDh is written; without the enable
        // bit the bass drum would write 10h, not 30h.
        if (c.mode == kRhythmMode) f.intro->sound.fm.rhythmBits = 0x20;
        const NoteRegisters got = FmNoteOn(*f.intro, c.voice, c.note);
        // Taking the log also empties it, so the note-off below is judged by its own writes alone.
        const RegisterWrites on = f.fm.take();
        EXPECT_EQ(on, c.on) << testing::Describe(on);
        EXPECT_EQ(got.blockByte, c.returned.blockByte);
        EXPECT_EQ(got.fnumLow, c.returned.fnumLow);
        FmNoteOff(*f.intro, c.voice, got);
        const RegisterWrites off = f.fm.take();
        EXPECT_EQ(off, c.off) << testing::Describe(off);
    }
}

// A write that repeats the register's current value must not be skipped. The empty pair is enough
// for the release, since the hi-hat writes no pitch registers.
TEST(FmLayer, PercussionWritesBdhEvenWhenItsBitIsAlreadyThere) {
    testing::SoundFixture f;
    f.intro->sound.fm.rhythmBits = 0x20;
    FmNoteOn(*f.intro, 11, 48);
    FmNoteOn(*f.intro, 11, 48);
    FmNoteOff(*f.intro, 11, {});
    FmNoteOff(*f.intro, 11, {});
    const RegisterWrites expected{{0xBD, 0x21}, {0xBD, 0x21}, {0xBD, 0x20}, {0xBD, 0x20}};
    EXPECT_EQ(f.fm.writes(), expected);
}

// Each FmWrite makes two port accesses, address then data, so two calls give four time stamps.
// Each measured gap is the wait rounds plus the time of one port access.
TEST(FmLayer, WriteWaitsThirtyTwoRoundsAfterTheAddressAndSixtyFourAfterTheData) {
    testing::SoundFixture f;
    const pc::MachineProfile& p = f.machine.profile();
    pc::Nanoseconds addressTime = 0;
    struct Times final : pc::PortObserver {
        std::vector<pc::Nanoseconds> out;
        void onPortAccess(const pc::PortAccess& a) override { out.push_back(a.time); }
    } times;
    pc::Attachment attached = f.machine.attachPortObserver(times);
    FmWrite(*f.intro, 0x20, 1);
    FmWrite(*f.intro, 0x40, 2);
    // Stops on a wrong count, because the lines below index the stamps.
    ASSERT_EQ(times.out.size(), 4u);
    addressTime = times.out[0];
    EXPECT_EQ(times.out[1] - addressTime, 32 * p.busyWaitRoundNs + p.portAccessNs);
    EXPECT_EQ(times.out[2] - times.out[1], 64 * p.busyWaitRoundNs + p.portAccessNs);
    attached.detach();
}

// Builds the log expected of FmReset: 245 zero writes over 01h to F5h, then a note-off per voice
// with an empty pair, B0h before A0h. The note-offs add 9 * 2 = 18 writes in melodic mode and 6 *
// 2 + 9 = 21 in rhythm mode.
RegisterWrites ResetWrites(std::uint8_t mode) {
    RegisterWrites w;
    for (int reg = 0x01; reg <= 0xF5; ++reg) w.push_back({static_cast<std::uint8_t>(reg), 0});
    const int voices = mode == kMelodicMode ? 9 : 6;
    for (int c = 0; c < voices; ++c) {
        w.push_back({static_cast<std::uint8_t>(0xB0 + c), 0});
        w.push_back({static_cast<std::uint8_t>(0xA0 + c), 0});
    }
    // The sweep has zeroed BDh too. The percussion note-offs bring the enable bit back, since they
    // write BDh from rhythmBits, which still holds 20h.
    if (mode == kRhythmMode) {
        w.insert(w.end(),
                 {{0xB6, 0},
                  {0xA6, 0},
                  {0xBD, 0x20},
                  {0xBD, 0x20},
                  {0xB8, 0},
                  {0xA8, 0},
                  {0xBD, 0x20},
                  {0xBD, 0x20},
                  {0xBD, 0x20}});
    }
    return w;
}

TEST(FmLayer, ResetClearsEveryRegisterThenKeysEveryVoiceOff) {
    for (std::uint8_t mode : {kMelodicMode, kRhythmMode}) {
        SCOPED_TRACE(mode == kMelodicMode ? "melodic" : "rhythm");
        testing::SoundFixture f;
        f.intro->sound.fm.songMode = mode;
        if (mode == kRhythmMode) f.intro->sound.fm.rhythmBits = 0x20;
        FmReset(*f.intro);
        const RegisterWrites writes = f.fm.take();
        EXPECT_EQ(writes.size(), mode == kMelodicMode ? 245u + 18u : 245u + 21u);
        EXPECT_EQ(writes, ResetWrites(mode)) << testing::Describe(writes);
        EXPECT_EQ(f.machine.opl()->registerValue(0xBD), mode == kMelodicMode ? 0 : 0x20);
    }
}

}  // namespace
}  // namespace intro
