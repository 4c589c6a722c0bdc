// The intro's built-in song, compiled from the committed score.txt and walked
// the way the intro walks a song image.
#include "tools/sound/builtin_song.h"

#include "tools/sound/builtin_bank.h"
#include "tools/sound/rol_image.h"
#include "tools/sound/source_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <string>

namespace sound_tools {
namespace {

const std::string kScore = std::string(XP_SOUND_DATA_DIR) + "/score.txt";

// What Walk reads back for one voice. Entry i of timbres and entry i of fields come from the same
// event: the first holds the name up to its NUL, the second the raw nine bytes with whatever
// follows.
struct WalkedVoice {
    unsigned length = 0;
    std::vector<std::pair<unsigned, unsigned>> notes;  // note, duration
    std::vector<std::pair<unsigned, std::string>> timbres;
    std::vector<std::array<std::uint8_t, 9>> fields;
};

// The intro's song parse: tempo track skipped, then per voice the note scan up
// to the track length, the timbre events, the volume and pitch tracks skipped.
std::vector<WalkedVoice> Walk(const std::vector<std::uint8_t>& image, std::size_t& end) {
    // Reads a 16-bit value with the low byte first: bytes 0x32 0x03 give 0x0332, which is 818.
    // Access through at() makes a walk that runs off the image throw instead of reading beyond it.
    const auto word = [&](std::size_t at) { return static_cast<unsigned>(image.at(at) | image.at(at + 1) << 8); };
    // The tempo track's event count sits at offset 201. With three tempo changes the next line
    // moves to 201 + 2 + 18 = 221, where the first voice begins.
    std::size_t at = 201;
    at += 2 + 6 * word(at);
    std::vector<WalkedVoice> voices(11);
    for (WalkedVoice& voice : voices) {
        // Each of a voice's four tracks is preceded by 15 bytes that the walk skips, here and
        // three more times below.
        at += 15;
        voice.length = word(at);
        at += 2;
        // The note track stores its length in ticks and no event count, so events of four bytes
        // are read until their durations reach that length. A voice of length 0 has none. The sum
        // may pass the length, which is why a later test compares the two for equality.
        for (unsigned sum = 0; sum < voice.length; at += 4) {
            voice.notes.emplace_back(word(at), word(at + 2));
            sum += word(at + 2);
        }
        at += 15;
        const unsigned timbres = word(at);
        at += 2;
        // A timbre event takes 14 bytes: two for the tick, nine for the name field and three that
        // are skipped.
        for (unsigned i = 0; i < timbres; ++i, at += 14) {
            voice.timbres.emplace_back(word(at), std::string(reinterpret_cast<const char*>(&image.at(at + 2))));
            voice.fields.emplace_back();
            std::copy_n(&image.at(at + 2), 9, voice.fields.back().begin());
        }
        at += 15;
        // The volume track, and the pitch track after it, are a count followed by six bytes per
        // event, so they can be stepped over without being read.
        at += 2 + 6 * word(at);
        at += 15;
        at += 2 + 6 * word(at);
    }
    // Handed back so that a test can compare it with the image size: a wrong count or length in
    // any track would move the end.
    end = at;
    return voices;
}

// Runs the whole path from text to image, so a score that breaks a rule of the built-in song
// throws here before any expectation is reached.
std::vector<std::uint8_t> SongImage() { return BuildBuiltinSongImage(ParseScore(ReadTextFile(kScore))); }

TEST(BuiltinSong, HeaderAndTheIntrosWalkEndingAtByte14893) {
    const std::vector<std::uint8_t> image = SongImage();
    // This one is an assertion because the lines below index the image without a bounds check.
    ASSERT_EQ(image.size(), 14893u);
    EXPECT_LE(image.size(), kSongAreaSize);
    EXPECT_EQ(image[53], 1) << "melodic mode";
    EXPECT_EQ(image[44], 4);
    EXPECT_EQ(image[46], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[4])), "\\roll\\default");
    std::size_t end = 0;
    Walk(image, end);
    EXPECT_EQ(end, 14893u);
}

// Repeats the lengths and counts as literals and reads them from the image's bytes, so a mistake
// in the image writer shows up even when the parsed score passed its own checks.
TEST(BuiltinSong, VoicesHaveTheirLengthsEventCountsAndRange) {
    std::size_t end = 0;
    const std::vector<WalkedVoice> voices = Walk(SongImage(), end);
    const unsigned lengths[11] = {818, 818, 818, 818, 818, 816, 818, 818, 818, 0, 0};
    const std::size_t counts[11] = {322, 328, 359, 278, 391, 311, 278, 322, 322, 0, 0};
    // Starts at the largest 16-bit value, so the first note other than 0 replaces it.
    unsigned shortest = 0xFFFF;
    for (std::size_t v = 0; v < 11; ++v) {
        EXPECT_EQ(voices[v].length, lengths[v]) << "voice " << v + 1;
        EXPECT_EQ(voices[v].notes.size(), counts[v]) << "voice " << v + 1;
        unsigned sum = 0;
        for (const auto& [note, duration] : voices[v].notes) {
            sum += duration;
            EXPECT_GE(duration, 1u) << "voice " << v + 1;
            if (note == 0) continue;
            EXPECT_TRUE(note >= 33 && note <= 86) << "voice " << v + 1 << " note " << note;
            shortest = std::min(shortest, duration);
        }
        // The walk stops once the sum reaches the length. Equality shows in addition that the last
        // event does not run past it.
        EXPECT_EQ(sum, lengths[v]) << "voice " << v + 1 << ": durations end exactly at the track's end";
    }
    EXPECT_EQ(shortest, 1u);
}

TEST(BuiltinSong, InstrumentChangesFollowTheTableAndResolveInTheBuiltinBank) {
    std::size_t end = 0;
    const std::vector<WalkedVoice> voices = Walk(SongImage(), end);
    using Changes = std::vector<std::pair<unsigned, std::string>>;
    const Changes duet{{0, "bells"}, {136, "flute"}, {264, "bells"}, {396, "flute"}, {524, "bells"}, {656, "flute"}};
    EXPECT_EQ(voices[0].timbres,
              (Changes{{0, "bells"}, {264, "accordn"}, {524, "bells"}, {784, "accordn"}, {800, "bells"}}));
    EXPECT_EQ(voices[1].timbres, (Changes{{0, "marimba1"}}));
    EXPECT_EQ(voices[4].timbres, (Changes{{0, "bassharp"}}));
    EXPECT_EQ(voices[5].timbres, (Changes{{0, "bassharp"}}));
    EXPECT_EQ(voices[7].timbres, duet);
    EXPECT_EQ(voices[8].timbres, duet);
    EXPECT_EQ(voices[9].timbres, (Changes{{0, "piano1"}}));
    EXPECT_EQ(voices[10].timbres, (Changes{{0, "piano1"}}));
    // Voice numbers count from 0 here, so 2 means voice 3. The second number leaves out the
    // closing bells: {2, 31, true} stands for 32 changes.
    const struct {
        std::size_t voice;
        std::size_t alternating;
        bool bells;
    } chords[] = {{2, 31, true}, {3, 19, true}, {6, 19, false}};
    for (const auto& c : chords) {
        const Changes& t = voices[c.voice].timbres;
        // Must hold before the indexing below, which reads t[0] and the first alternating entries
        // unchecked.
        ASSERT_EQ(t.size(), c.alternating + (c.bells ? 1 : 0)) << "voice " << c.voice + 1;
        EXPECT_EQ(t[0].first, 0u) << "voice " << c.voice + 1;
        for (std::size_t i = 0; i < c.alternating; ++i)
            EXPECT_EQ(t[i].second, i % 2 == 0 ? "marimba1" : "harp2") << "voice " << c.voice + 1 << " change " << i;
        if (c.bells) {
            EXPECT_EQ(t.back(), (std::pair<unsigned, std::string>{784, "bells"})) << "voice " << c.voice + 1;
        }
    }

    // The intro's lookup: the 9-byte field upper-cased, compared up to the NUL.
    const std::vector<std::uint8_t> bank =
        BuildBuiltinBankImage(ParseInstrumentList(ReadTextFile(std::string(XP_SOUND_DATA_DIR) + "/instruments.txt")));
    bool leftovers = false;
    for (const WalkedVoice& voice : voices) {
        for (const auto& field : voice.fields) {
            std::string name;
            // Upper-casing lets the score's marimba1 match MARIMBA1. One character is added per
            // byte before the NUL, so the size of name is also the offset at which the search for
            // leftovers starts.
            for (std::size_t i = 0; i < 9 && field[i] != 0; ++i) name += static_cast<char>(std::toupper(field[i]));
            leftovers = leftovers ||
                std::any_of(field.begin() + static_cast<std::ptrdiff_t>(name.size()), field.end(),
                            [](std::uint8_t c) { return c != 0; });
            const auto fixed = std::find_if(kSongInstruments.begin(), kSongInstruments.end(),
                                            [&](const FixedInstrument& f) { return f.name == name; });
            // Stops the test for an unknown name, because fixed is dereferenced further down.
            ASSERT_NE(fixed, kSongInstruments.end()) << name;
            bool found = false;
            for (std::size_t i = 0; i < ScanNameList(bank) && !found; ++i) {
                // Name entries are 12 bytes long and start at offset 28, so entry 2 is at 52. The
                // index begins at the entry's first byte and the name at its fourth.
                const std::size_t at = 28 + 12 * i;
                if (std::string(reinterpret_cast<const char*>(&bank[at + 3])) == name) {
                    EXPECT_EQ(bank[at], fixed->index) << name;
                    found = true;
                }
            }
            // Catches a name that is in the fixed table but not in the bank's name list, where the
            // comparison of indices would never have run.
            EXPECT_TRUE(found) << name;
        }
    }
    EXPECT_TRUE(leftovers) << "some name fields keep letters after the NUL";
}

// Voices 2 to 9 accompany the tune: no note of theirs may start a semitone (or
// a major seventh) from another of their notes that sounds; only the melody
// has passing notes against the chords.
TEST(BuiltinSong, AccompanimentNeverClashes) {
    const Score score = ParseScore(ReadTextFile(kScore));
    // The length of the longest voice; shorter ones leave zeros at their end, which the comparison
    // passes over.
    constexpr int kTicks = 818;
    // Rows are indexed by voice, counted from 0. Row 0, the melody, stays zero and is not
    // compared.
    int sounding[9][kTicks] = {};
    // Kept apart from the sounding notes because a repeated note looks like a held one there.
    bool onset[9][kTicks] = {};
    for (std::size_t v = 1; v < 9; ++v) {
        int tick = 0;
        for (const NoteEvent& note : score.voices[v].notes) {
            // Spreads a note over its ticks: one of duration 4 that starts at tick 8 fills ticks 8
            // to 11.
            for (int t = tick; t < tick + note.duration && t < kTicks; ++t) sounding[v][t] = note.note;
            if (note.note != 0) onset[v][tick] = true;
            tick += note.duration;
        }
    }
    for (int t = 0; t < kTicks; ++t)
        for (int a = 1; a < 9; ++a)
            for (int b = a + 1; b < 9; ++b) {
                // A pair is judged only at a tick where both sound and at least one of them
                // starts. While both are held nothing changes, and they were already judged when
                // the later one began.
                if (sounding[a][t] == 0 || sounding[b][t] == 0 || !(onset[a][t] || onset[b][t])) continue;
                // The remainder folds octaves together: notes 60 and 73 are 13 apart and give 1, a
                // semitone. A distance of 11 is the major seventh.
                const int interval = std::abs(sounding[a][t] - sounding[b][t]) % 12;
                EXPECT_TRUE(interval != 1 && interval != 11)
                    << "tick " << t << ": voice " << a + 1 << " note " << sounding[a][t] << " against voice " << b + 1
                    << " note " << sounding[b][t];
            }
}

// One way of spoiling the score. The message needs to be only a part of the error text, so a case
// can leave out the wording it does not care about.
struct BrokenSong {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;  // from, to
    const char* message;
};

TEST(BuiltinSong, TheCompilerHoldsTheScoreToTheBuiltinSong) {
    const std::string text = ReadTextFile(kScore);
    // The length case changes the declared length and a note by the same two ticks, so the two
    // still move together. The extra volume event adds six bytes, 14,893 + 6 = 14,899, and is
    // noticed only by the size test after the image is built.
    const BrokenSong cases[] = {
        {"track length",
         {{"voice 6 length 816", "voice 6 length 818"}, {"vol 0.75 B2:16'", "vol 0.75 B2:18'"}},
         "voice 6: the built-in song's track is 816 ticks long, not 818"},
        {"tempo change", {{"tempo-change 802 0.6", "tempo-change 802 0.5"}}, "tempo changes are 0 x1.0"},
        {"note above the range", {{"D6:2 r:2 |", "D#6:2 r:2 |"}}, "outside the song's range 33-86"},
        {"instrument change", {{"at 264 vol 0.80\n  @accordn", "at 264 vol 0.80\n  @bells"}}, "must be @accordn"},
        {"an extra volume event",
         {{"at 792 vol 1.0 A5:4' ", "at 792 vol 1.0 A5:4' vol 0.95 "}},
         "the song image has 14899 bytes"},
        {"mode", {{"mode melodic", "mode rhythm"}}, "melodic mode"},
    };
    for (const BrokenSong& c : cases) {
        std::string broken = text;
        for (const auto& [from, to] : c.edits) {
            const auto at = broken.find(from);
            // If the score is reworded and the text to replace is gone, the test fails here
            // instead of compiling an unspoiled score.
            ASSERT_NE(at, std::string::npos) << c.what;
            broken.replace(at, from.size(), to);
        }
        try {
            // Parsing happens inside the try as well, so a CompileError from the parser must also
            // carry the expected message and cannot pass for the right refusal.
            BuildBuiltinSongImage(ParseScore(broken));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const CompileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace sound_tools
