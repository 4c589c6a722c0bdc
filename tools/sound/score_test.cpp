/*
 * Checks what ParseScore makes of a score and which fault it reports for a bad one. WithVoice1
 * wraps the words under test in a full score, since all 11 voices must be given; the accepting
 * tests compare the result with values worked out by hand or just require that nothing is thrown.
 * The rejecting test runs a table of bad scores against an expected line and message. Those lines
 * count newlines in the assembled text, so changing a helper's layout shifts them.
 */
#include "tools/sound/score.h"

#include "tools/sound/source_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sound_tools {
namespace {

// A score whose voice 1 is given; voices 2 to 11 are empty.
std::string WithVoice1(const std::string& voice1, const std::string& before = "") {
    std::string text = before + "voice 1 length " + voice1 + "\nend\n";
    for (int v = 2; v <= 11; ++v) text += "voice " + std::to_string(v) + " length 0 end\n";
    return text;
}

std::vector<std::pair<int, int>> Notes(const VoiceTrack& track) {
    std::vector<std::pair<int, int>> notes;
    for (const NoteEvent& note : track.notes) notes.emplace_back(note.note, note.duration);
    return notes;
}

TEST(Score, PitchesDurationsRestsAndDetachedNotes) {
    // The durations add up to the declared 22. D5:4' becomes a 3-tick note and a 1-tick rest, and
    // the last r, with no duration of its own, takes 3 from len 3.
    const Score score = ParseScore(WithVoice1("22 C4:2 A4:2 F#4:2 Bb3:2 C0:1 B7:1 r:2 len 3 E5 D5:4' r"));
    const std::vector<std::pair<int, int>> expected{{60, 2}, {69, 2}, {66, 2}, {58, 2}, {12, 1}, {107, 1},
                                                    {0, 2},  {76, 3}, {74, 3}, {0, 1},  {0, 3}};
    EXPECT_EQ(Notes(score.voices[0]), expected);
    EXPECT_EQ(score.voices[0].length, 22);
    EXPECT_EQ(score.voices[1].number, 2);
    EXPECT_TRUE(score.voices[10].notes.empty());
}

TEST(Score, PatternsTakePitchesRepeatsRepeatAndLenIsScoped) {
    const std::string patterns =
        "define arp len 1 $1 $2 $3 $2 end\n"
        "define twice repeat 2 play arp $1 E4 G4 end end\n";
    // twice has one parameter, so it takes C4 and leaves G3 as a plain note of the voice's own len
    // 2. Two arps give 8 ticks, G3 2 and the last arp 4, which makes 14.
    const Score score = ParseScore(WithVoice1("14 len 2 play twice C4 G3 play arp A3 B3 C4", patterns));
    const std::vector<std::pair<int, int>> expected{{60, 1}, {64, 1}, {67, 1}, {64, 1}, {60, 1}, {64, 1}, {67, 1},
                                                    {64, 1}, {55, 2}, {57, 1}, {59, 1}, {60, 1}, {59, 1}};
    EXPECT_EQ(Notes(score.voices[0]), expected) << "len 1 inside the pattern does not leak out";
}

TEST(Score, InstrumentVolumeAndPitchEventsTakeTheCurrentTick) {
    const Score score = ParseScore(WithVoice1("16 @bells vol 0.8 bend 1.0 C4:8 @harp2/rp vol 1 D4:8"));
    const VoiceTrack& voice = score.voices[0];
    ASSERT_EQ(voice.timbres.size(), 2u);
    EXPECT_EQ(voice.timbres[0].tick, 0);
    EXPECT_EQ(voice.timbres[0].Name(), "bells");
    EXPECT_EQ(voice.timbres[1].tick, 8);
    // harp2 fills 5 bytes, its NUL the sixth, rp the next two, and one more NUL pads the field to
    // 9.
    const std::array<std::uint8_t, 9> field{'h', 'a', 'r', 'p', '2', 0, 'r', 'p', 0};
    EXPECT_EQ(voice.timbres[1].field, field);
    ASSERT_EQ(voice.volumes.size(), 2u);
    EXPECT_EQ(voice.volumes[1].tick, 8);
    EXPECT_FLOAT_EQ(voice.volumes[0].value, 0.8f);
    ASSERT_EQ(voice.pitches.size(), 1u);
    EXPECT_FLOAT_EQ(voice.pitches[0].value, 1.0f);
}

// The bar lines stand at ticks 4, 12, 28, 30 and 46. The one at 30 passes after only 2 ticks
// because bar 16 allows a new pickup.
TEST(Score, BarLinesAllowPickupsAndNotesAcrossBars) {
    // A 4-tick pickup, a bar, a 16-tick note over two bars, then bar 16.
    EXPECT_NO_THROW(ParseScore(WithVoice1("48 bar 8 C4:4 | D4:8 | E4:16 | bar 16 F4:2 | G4:16 | at 46 A4:2")));
}

TEST(Score, SongSettings) {
    // Each setting differs from its default in Score, so one that was parsed but not stored would
    // show.
    const Score score = ParseScore(WithVoice1(
        "0",
        "signature \\my\\song ticks-per-beat 8 beats-per-measure 3 editor-scale 10 6 mode rhythm tempo 96.5\n"
        "tempo-change 0 1.0 tempo-change 100 0.5\n"));
    EXPECT_EQ(score.signature, "\\my\\song");
    EXPECT_EQ(score.ticksPerBeat, 8);
    EXPECT_EQ(score.beatsPerMeasure, 3);
    EXPECT_EQ(score.editorScaleVertical, 10);
    EXPECT_EQ(score.editorScaleHorizontal, 6);
    EXPECT_EQ(score.mode, SongMode::Rhythm);
    EXPECT_FLOAT_EQ(score.tempo, 96.5f);
    ASSERT_EQ(score.tempoEvents.size(), 2u);
    EXPECT_EQ(score.tempoEvents[1].tick, 100);
}

// A faulty score and its expected error: what labels the case in a failure, line is 0 for a fault
// of the whole source, and message need only be part of the error's text.
struct BadScore {
    const char* what;
    std::string text;
    int line;
    const char* message;
};

// `depth` repeats of `count`, one inside the other, around `inner`, each on a line of its own.
std::string NestedRepeats(int depth, int count, const std::string& inner) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "repeat " + std::to_string(count) + "\n";
    text += inner + "\n";
    for (int i = 0; i < depth; ++i) text += "end\n";
    return text;
}

// Patterns p1..pN, each playing the one before it.
std::string ChainedPatterns(int n) {
    std::string text = "define p1 len 1 end\n";
    for (int i = 2; i <= n; ++i) text += "define p" + std::to_string(i) + " play p" + std::to_string(i - 1) + " end\n";
    return text;
}

TEST(Score, RejectsFaultsWithTheLineAtFault) {
    const std::string arp = "define arp\n  $1:2 |\n  $1:6 |\nend\n";
    const BadScore cases[] = {
        {"short track", WithVoice1("8\n C4:4"), 1, "notes add up to 4 ticks, its length is 8"},
        {"long track", WithVoice1("8\n C4:12"), 1, "notes add up to 12 ticks"},
        {"bar line off the bar", WithVoice1("16\n bar 8 C4:8 |\n D4:6 |\n E4:2"), 3, "falls 6 ticks into a bar of 8"},
        {"position check", WithVoice1("8\n C4:3\n at 4 C4:5"), 3, "stands at tick 3, not 4"},
        {"no such note", WithVoice1("8\n H4:8"), 2, "neither a note"},
        {"note below the chip's range", WithVoice1("8\n B-1:8"), 2, "neither a note"},
        {"octave 8 above B7", WithVoice1("8\n C8:8"), 2, "outside the chip's range"},
        {"no duration", WithVoice1("8\n C4"), 2, "no duration"},
        {"detached one-tick note", WithVoice1("8\n C4:1' r:7"), 2, "needs 2 ticks"},
        {"zero duration", WithVoice1("8\n C4:0 r:8"), 2, "out of range 1-32767"},
        {"same tick twice", WithVoice1("8\n @bells @harp2 C4:8"), 2, "does not follow the one at tick 0"},
        {"event past the end", WithVoice1("8\n C4:8 vol 0.5"), 2, "past the track's length 8"},
        {"volume range", WithVoice1("8\n vol 1.5 C4:8"), 2, "volume 1.5 is out of range"},
        {"name field overflow", WithVoice1("8\n @marimba1/x C4:8"), 2, "does not fit the 9-byte name field"},
        {"parameter outside a pattern", WithVoice1("8\n $1:8"), 2, "outside a pattern"},
        {"unknown pattern", WithVoice1("8\n play nothing"), 2, "pattern 'nothing' is not defined"},
        {"fault inside a pattern", arp + WithVoice1("16\n bar 8 C4:8 | C4:1 play arp C4 r:5"), 2,
         "voice 1: bar line at tick 11 falls 3 ticks into a bar of 8 (in 'arp' played at line 6)"},
        {"missing end", "voice 1 length 8 C4:8\n", 1, "has no matching 'end'"},
        {"voice twice", "voice 1 length 0 end\nvoice 1 length 0 end\n", 2, "voice 1 is given twice"},
        {"voice missing", "voice 1 length 0 end\n", 0, "voice 2 is missing"},
        {"setting after voices", WithVoice1("0") + "tempo 100\n", 13, "song settings come before the voices"},
        {"unknown setting", "speed 3\n", 1, "unknown word 'speed'"},
        // Bounds on the work a score can ask for: each fails at once, not after hours or a stack overflow.
        {"four nested repeats of 1000 (no ticks pass)", WithVoice1("0\n" + NestedRepeats(4, 1000, "len 4")), 6,
         "the voice expands to more than 1000000 items"},
        {"30000 nested repeats", WithVoice1("0\n" + NestedRepeats(30000, 1, "len 4")), 18,
         "repeats nested more than 16 deep"},
        {"patterns played 40 deep", ChainedPatterns(40) + WithVoice1("0\n play p40"), 25,
         "patterns played inside patterns more than 16 deep"},
        {"tempo changes out of order", WithVoice1("0", "tempo-change 10 1.0\ntempo-change 5 1.0\n"), 2,
         "does not follow the one at tick 10"},
    };
    for (const BadScore& c : cases) {
        try {
            ParseScore(c.text);
            // Reached only when nothing was thrown. Neither this nor the EXPECT checks stop the
            // loop, so one run reports each failing case.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const CompileError& error) {
            EXPECT_EQ(error.line(), c.line) << c.what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace sound_tools
