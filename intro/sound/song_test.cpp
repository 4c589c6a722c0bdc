/*
 * Checks the song parse and the timbre lookup on song images built in memory and on the built-in
 * song. A test describes its voices, has BuildSong lay them out, loads the bytes, runs ParseSong
 * and compares the offsets and counts left in the voice states with positions worked out from the
 * layout. Some tests cut or overfill the image to see what is kept at its end. Those that call
 * ResolveTimbres parse a bank first, because the lookup needs its records.
 */
#include "intro/sound/song.h"

#include <gtest/gtest.h>

#include <cstring>

#include "intro/data/sound/sound_data.h"
#include "intro/sound/bank.h"
#include "intro/sound/sound_test_support.h"

namespace intro {
namespace {

using testing::SongVoice;

// A track's name field; with the 16-bit length or count after it, a track's head takes 17 bytes.
constexpr std::size_t kTrackName = 15;

// Voices 1 to 9 of one note each, voices 10 and 11 empty.
std::vector<SongVoice> SmallVoices() {
    std::vector<SongVoice> voices(kSongVoices);
    // The note's duration equals the voice's length of 20, so the scan stops after exactly one
    // event.
    for (int v = 0; v < 9; ++v) voices[v] = {20, {{static_cast<std::uint16_t>(40 + v), 20}}, {{0, "ins1"}}};
    voices[9].timbres = {{0, "ins2"}};
    voices[10].timbres = {{0, "ins3"}};
    return voices;
}

TEST(Song, ParseTakesTheModeAndEachVoicesTracks) {
    testing::SoundFixture f;
    std::vector<SongVoice> voices = SmallVoices();
    // Uneven volume and pitch counts push voice 4 on by (3 + 2) * 6 = 30 bytes, so a wrong skip
    // shows in the offsets of the voices after it.
    voices[2].volumeEvents = 3;
    voices[2].pitchEvents = 2;
    testing::LoadSongImage(*f.intro, testing::BuildSong(kMelodicMode, voices, 3));
    ParseSong(*f.intro);
    EXPECT_EQ(f.intro->sound.fm.songMode, kMelodicMode);
    const auto& r = f.intro->sound.song.voices;
    // The first track starts at 201 + 2 + 18 = 221. Voice 1's notes then start at 238 and end at
    // 242, its timbre events start at 259, and voice 2 starts at 259 + 14 + 34 = 307.
    std::size_t at = 201 + 2 + 3 * 6;
    for (int v = 0; v < kSongVoices; ++v) {
        SCOPED_TRACE(v + 1);
        const std::size_t notes = v < 9 ? 1 : 0;
        EXPECT_EQ(r[v].totalTicks, v < 9 ? 20 : 0);
        EXPECT_EQ(r[v].noteStart, at + kTrackName + 2);
        EXPECT_EQ(r[v].noteNext, r[v].noteStart);
        EXPECT_EQ(r[v].noteEnd, r[v].noteStart + 4 * notes);
        EXPECT_EQ(r[v].timbreStart, r[v].noteEnd + kTrackName + 2);
        EXPECT_EQ(r[v].timbreNext, r[v].timbreStart);
        EXPECT_EQ(r[v].timbreCount, 1);
        EXPECT_EQ(r[v].timbreDone, 0);
        EXPECT_EQ(r[v].noteTicksLeft, 0);
        // Steps over the one 14-byte timbre event, the heads of the volume and pitch tracks, and
        // their 6-byte events.
        at = r[v].timbreStart + 14 + 2 * (kTrackName + 2) + 6 * (voices[v].volumeEvents + voices[v].pitchEvents);
    }
    EXPECT_EQ(f.intro->sound.song.parsedLength, at);
}

// The built-in song: melodic, its walk ending on its last byte, 11 voices
// of the lengths and event counts the music was written with, every
// instrument name found in the built-in bank.
TEST(Song, BuiltInSongParsesWhole) {
    struct Shape {
        std::uint16_t ticks, notes, timbres;
    };
    // Voices 10 and 11 have length 0 and no notes, yet each carries one timbre event, which must
    // be counted and resolved like the others.
    const Shape shapes[kSongVoices] = {{818, 322, 5}, {818, 328, 1}, {818, 359, 32}, {818, 278, 20},
                                       {818, 391, 1}, {816, 311, 1}, {818, 278, 19}, {818, 322, 6},
                                       {818, 322, 6}, {0, 0, 1},     {0, 0, 1}};
    // No image is loaded here: the parse runs on the bank and song that the fixture starts with.
    testing::SoundFixture f;
    ParseBank(*f.intro);
    ParseSong(*f.intro);
    const SongState& song = f.intro->sound.song;
    EXPECT_EQ(f.intro->sound.fm.songMode, kMelodicMode);
    // Any track skipped with a wrong size or count would make the walk end somewhere else.
    EXPECT_EQ(song.parsedLength, data::SongImageBytes.size());
    EXPECT_EQ(song.parsedLength, 14893);
    for (int v = 0; v < kSongVoices; ++v) {
        SCOPED_TRACE(v + 1);
        EXPECT_EQ(song.voices[v].totalTicks, shapes[v].ticks);
        EXPECT_EQ((song.voices[v].noteEnd - song.voices[v].noteStart) / 4, shapes[v].notes);
        EXPECT_EQ(song.voices[v].timbreCount, shapes[v].timbres);
    }
    ResolveTimbres(*f.intro);
    for (const VoicePlayState& r : song.voices) {
        for (std::size_t k = 0; k < r.timbreCount; ++k) EXPECT_TRUE(song.timbreResolved.test(r.timbreStart + 14 * k));
    }
}

// A ROL image always has an odd length (201 header bytes, 15-byte track
// names), so the walk can meet the image's even end only inside a voice:
// here voice 11's volume track ends on its last byte. That read is taken,
// the pitch track that should follow is missing.
TEST(Song, WalkMeetingTheImagesEndExactlyTakesTheLastTrack) {
    std::vector<SongVoice> voices = SmallVoices();
    // Takes off the head of voice 11's empty pitch track, which closes the image. The song is
    // built anew at each call, so the result follows the changes made to `voices` below.
    const auto volumeEnd = [&] { return testing::BuildSong(kMelodicMode, voices).size() - (kTrackName + 2); };
    while ((kSongImageSize - volumeEnd()) % 6 != 0) voices[9].timbres.push_back({5, "ins1"});
    // Computed while voice 11 still has no volume events, so the whole gap up to the image's end
    // is filled with 6-byte events. The loop above got the gap to a multiple of 6: each added
    // timbre event takes 14 bytes, which lowers the remainder by 2 (4, 2, 0).
    voices[10].volumeEvents = static_cast<std::uint16_t>((kSongImageSize - volumeEnd()) / 6);
    std::vector<std::uint8_t> image = testing::BuildSong(kMelodicMode, voices);
    ASSERT_EQ(volumeEnd(), kSongImageSize);
    // Cuts off the pitch track's head, the 17 bytes that lie past the image size.
    image.resize(kSongImageSize);
    testing::SoundFixture f;
    testing::LoadSongImage(*f.intro, image);
    ParseSong(*f.intro);
    const SongState& song = f.intro->sound.song;
    EXPECT_EQ(song.parsedLength, kSongImageSize);
    EXPECT_EQ(song.voices[9].timbreCount, voices[9].timbres.size());
    // The voice's parse fails at the missing pitch track, but the timbre count stored before that
    // stays.
    EXPECT_EQ(song.voices[10].timbreCount, 1);
}

TEST(Song, TimbreTrackPastTheImageKeepsWhatFitsAndLaterVoicesAreEmpty) {
    std::vector<SongVoice> voices = SmallVoices();
    voices[4].timbres.assign(600, {0, "ins1"});  // 8,400 bytes: fits
    voices[5].timbres.assign(600, {0, "ins1"});  // runs out
    std::vector<std::uint8_t> image = testing::BuildSong(kMelodicMode, voices);
    // Makes sure the second run of 600 events really crosses the end; otherwise nothing would be
    // cut.
    ASSERT_GT(image.size(), kSongImageSize);
    image.resize(kSongImageSize);
    testing::SoundFixture f;
    testing::LoadSongImage(*f.intro, image);
    ParseSong(*f.intro);
    const SongState& song = f.intro->sound.song;
    const VoicePlayState& six = song.voices[5];
    // The division rounds down, so an event cut by the image's end is not counted.
    EXPECT_EQ(six.timbreCount, (kSongImageSize - six.timbreStart) / 14);
    // The walk stops behind the last whole event, not at the image's end.
    EXPECT_EQ(song.parsedLength, six.timbreStart + 14 * six.timbreCount);
    for (int v = 6; v < kSongVoices; ++v) {
        EXPECT_EQ(song.voices[v].totalTicks, 0) << v + 1;
        EXPECT_EQ(song.voices[v].timbreCount, 0) << v + 1;
    }
}

TEST(Song, NoteScanPastTheImageEndsAtTheLastWholeEvent) {
    std::vector<SongVoice> voices = SmallVoices();
    // Far more than the notes can add up to, so the length cannot end the scan.
    voices[0].totalTicks = 30000;
    std::vector<std::uint8_t> image = testing::BuildSong(kMelodicMode, voices);
    // Cuts right behind voice 1's length word, at byte 226, where its notes would start. Zero
    // durations keep the sum at 0, so the scan runs on to the end.
    image.resize(201 + 2 + 6 + kTrackName + 2);  // after the length: zeros, events of 0 ticks
    testing::SoundFixture f;
    testing::LoadSongImage(*f.intro, image);
    ParseSong(*f.intro);
    const VoicePlayState& one = f.intro->sound.song.voices[0];
    EXPECT_LE(one.noteEnd, kSongImageSize);
    EXPECT_EQ((one.noteEnd - one.noteStart) % 4, 0);
    // Fewer than 4 bytes are left over: the scan gave up no whole event.
    EXPECT_GT(one.noteEnd + 4, kSongImageSize);
    EXPECT_EQ(f.intro->sound.song.voices[1].timbreCount, 0);
}

TEST(Song, ZeroLengthVoiceHasNoNotesAndItsTimbreTrackFollowsTheLength) {
    testing::SoundFixture f;
    testing::LoadSongImage(*f.intro, testing::BuildSong(kMelodicMode, SmallVoices()));
    ParseSong(*f.intro);
    const VoicePlayState& ten = f.intro->sound.song.voices[9];
    EXPECT_EQ(ten.totalTicks, 0);
    EXPECT_EQ(ten.noteEnd, ten.noteStart);
    // Just one track head lies between the two, so not a single note event was read for the voice.
    EXPECT_EQ(ten.timbreStart, ten.noteStart + kTrackName + 2);
}

// Durations 4 and 8 against a length of 10: the scan stops at the second
// event, whose duration passes the length.
TEST(Song, OvershootingNoteEndsTheNoteTrack) {
    std::vector<SongVoice> voices = SmallVoices();
    voices[0] = {10, {{60, 4}, {62, 8}}, {{0, "ins1"}}};
    testing::SoundFixture f;
    testing::LoadSongImage(*f.intro, testing::BuildSong(kMelodicMode, voices));
    ParseSong(*f.intro);
    const VoicePlayState& one = f.intro->sound.song.voices[0];
    // The sum goes 0, 4, 12. At 4 the scan still needs an event, at 12 it is done, which makes two
    // events of 4 bytes.
    EXPECT_EQ(one.noteEnd, one.noteStart + 8);
    EXPECT_EQ(one.timbreStart, one.noteEnd + kTrackName + 2);
    EXPECT_EQ(one.timbreCount, 1);
}

TEST(Song, LengthOf32768OrMoreCountsAsNegativeAndHasNoNotes) {
    std::vector<SongVoice> voices = SmallVoices();
    // 8000h is -32768 as a signed value. Taken as unsigned it would send the scan into the timbre
    // track in search of durations.
    voices[0] = {0x8000, {}, {{0, "ins1"}}};
    testing::SoundFixture f;
    testing::LoadSongImage(*f.intro, testing::BuildSong(kMelodicMode, voices));
    ParseSong(*f.intro);
    const VoicePlayState& one = f.intro->sound.song.voices[0];
    EXPECT_EQ(one.noteEnd, one.noteStart);
    // A right count shows that the walk went on from the correct place after the empty note track.
    EXPECT_EQ(one.timbreCount, 1);
}

// Reads up to the first zero byte, so it suits an event that still holds its name, not one with a
// reference written over it.
std::string NameAt(const Intro& intro, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(&intro.sound.song.songImage[at + 2]));
}

// Names are found whatever their case, in every voice and mode; a name the
// bank lacks keeps its upper-cased name and carries no reference.
TEST(Song, ResolveTimbresPutsReferencesOverTheNames) {
    std::vector<SongVoice> voices = SmallVoices();
    // The unknown name stands between two known ones, to show that a failed lookup does not stop
    // the loop. The mixed case of "Ins5" tests the case folding.
    voices[1].timbres = {{0, "Ins5"}, {4, "nosuch"}, {8, "ins0"}};
    testing::SoundFixture f;
    testing::LoadBankImage(*f.intro, testing::NumberedBank(8));
    ParseBank(*f.intro);
    testing::LoadSongImage(*f.intro, testing::BuildSong(kMelodicMode, voices));
    ParseSong(*f.intro);
    ResolveTimbres(*f.intro);
    const SongState& song = f.intro->sound.song;
    // The voice's three events lie 14 bytes apart, at `two`, `two + 14` and `two + 28`.
    const std::size_t two = song.voices[1].timbreStart;
    const auto ref = [&](std::size_t at) { return song.songImage[at + 2] | song.songImage[at + 3] << 8; };
    EXPECT_TRUE(song.timbreResolved.test(two));
    EXPECT_EQ(ref(two), 5);
    EXPECT_FALSE(song.timbreResolved.test(two + 14));
    EXPECT_EQ(NameAt(*f.intro, two + 14), "NOSUCH");
    // Reference 0 is a valid record, so the resolved bit, not the value, is what tells found from
    // not found.
    EXPECT_TRUE(song.timbreResolved.test(two + 28));
    EXPECT_EQ(ref(two + 28), 0);
    // Voices 10 and 11, which melodic mode never plays, are resolved too.
    EXPECT_EQ(ref(song.voices[9].timbreStart), 2);
    EXPECT_EQ(ref(song.voices[10].timbreStart), 3);
}

}  // namespace
}  // namespace intro
