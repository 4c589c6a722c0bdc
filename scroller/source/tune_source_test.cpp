/*
 * Checks the tune compiler from source text to stored bytes and error messages. Most of the tests
 * on valid tunes decode the block back into octave, note, articulation and ticks through one
 * helper, which also checks the block's layout. The fault tests compare whole messages, so
 * wording, line and column are all fixed here and must change together with the compiler.
 */
#include "scroller/source/tune_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scroller/source/source_error.h"

namespace scroller::source {
namespace {

// One decoded event; ticks is the stored duration divided by 48.
struct Event {
    int octave, note, articulation, ticks;
};

// The events of a compiled tune, after checking its header.
std::vector<Event> Events(std::string_view text) {
    const std::vector<std::uint8_t> tune = CompileTuneSource(text, "tune.txt");
    // The count is stored low byte first: 2,491 is 0xBB, 0x09.
    const std::size_t count = tune[20] | (tune[21] << 8);
    EXPECT_EQ(tune.size(), 36 + 4 * count);
    for (std::size_t i = 0; i < 36; ++i) {
        // Only the two count bytes may differ from zero in the header.
        if (i != 20 && i != 21) {
            EXPECT_EQ(tune[i], 0) << "header byte " << i;
        }
    }
    std::vector<Event> events;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &tune[36 + 4 * i];
        const int duration = e[2] | (e[3] << 8);
        // Checked before dividing, as a remainder would vanish in the division and hide a wrong
        // duration.
        EXPECT_EQ(duration % 48, 0) << "event " << i;
        // The second byte is split into halves: 0xA3 is note 10 with articulation 3.
        events.push_back({e[0], e[1] >> 4, e[1] & 15, duration / 48});
    }
    return events;
}

TEST(TuneSource, ScientificPitchMapsToTheEnginesOctavesAndNotes) {
    // Cb4 and B#3 cross the octave border in opposite directions: Cb4 is the B below, octave 2
    // note 12, and B#3 is C4, octave 3 note 1.
    const std::vector<Event> events = Events("A4:1 C4:1 C1:1 B9:1 Bb3:1 Cb4:1 B#3:1 F#4:1 e5:1 r:1");
    const std::pair<int, int> expected[] = {{3, 10}, {3, 1}, {0, 1}, {8, 12}, {2, 11},
                                            {2, 12}, {3, 1}, {3, 7}, {4, 5},  {0, 0}};
    // ASSERT rather than EXPECT, because the loop indexes expected by the number of events and
    // must not run past it.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].octave, expected[i].first) << i;
        EXPECT_EQ(events[i].note, expected[i].second) << i;
    }
    // What the engine plays for A4: its octave base times the semitone ratio.
    constexpr int kOctaveBase[9] = {33, 65, 131, 262, 523, 1047, 2093, 4186, 8372};
    constexpr int kSemitoneRatio[12] = {10000, 10594, 11224, 11892, 12599, 13348,
                                        14142, 14983, 15874, 16817, 17817, 18877};
    // 262 x 16817 / 10000 = 440.6, cut to 440 by the integer division.
    EXPECT_EQ(kOctaveBase[events[0].octave] * kSemitoneRatio[events[0].note - 1] / 10000, 440);
}

// Ticks are differences between rounded ends, so equal notes can differ by one. In the case with
// 1.5 beats the ends 9.1, 18.2, 45.5 and 72.8 round to 9, 18, 46 and 73, giving 9, 9, 28 and 27.
TEST(TuneSource, EventEndsFollowTheRunningTotalOnTheTickGrid) {
    struct Case {
        const char* text;
        std::vector<int> ticks;
    };
    const Case cases[] = {
        // 18.2065 ticks a beat: ends at 18.2, 36.4, 54.6, 72.8 -> 18, 36, 55, 73.
        {"tempo 60 A4:1 A4:1 A4:1 A4:1", {18, 18, 19, 18}},
        {"A4:1 A4:1 A4:1 A4:1", {9, 9, 9, 9}},  // 120 until given: 9.1 ticks a beat
        {"tempo 60 C4:1/2 C4:1/2 C4:1.5 C4:3/2", {9, 9, 28, 27}},
        {"tempo 60 C4:0.25 C4:.25", {5, 4}},
        // Tempo changes keep the total: 1 beat at 60 (18.2), then 2 at 120 (18.2 more).
        {"tempo 60 A4:1 tempo 120 A4:1 A4:1", {18, 9, 9}},
        {"tempo 90.5 A4:1", {12}},
        // Too short for a tick: one tick each, and the next event makes up the time.
        {"tempo 600 C4:1/16 C4:1/16 C4:2", {1, 1, 2}},
        {"tempo 60 A4:14", {255}},
        {"tempo 60 | A4:1 || r:1 | # A4:8 is a comment\n F#4:1", {18, 18, 19}},
    };
    for (const Case& c : cases) {
        std::vector<int> ticks;
        for (const Event& e : Events(c.text)) ticks.push_back(e.ticks);
        EXPECT_EQ(ticks, c.ticks) << c.text;
    }
}

TEST(TuneSource, ArticulationDefaultsAndOverrides) {
    // The third note's own 10 holds for that note alone, so the fourth is back at 3. The rest
    // stores 0 despite the default, and the final ":0" shows that an explicit zero overrides 3.
    const std::vector<Event> events = Events("A4:1 articulation 3 A4:1 A4:1:10 A4:1 r:1 A4:1:0");
    const int expected[] = {0, 3, 10, 3, 0, 0};
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].articulation, expected[i]) << i;
}

// 36 + 4 x 2,491 = 10,000 bytes, the exact limit; the fault test below adds one event more.
TEST(TuneSource, TheLongestTuneFillsTheBlock) {
    std::string text = "tempo 1000\n";
    for (int i = 0; i < 2491; ++i) text += "C4:1 ";
    EXPECT_EQ(CompileTuneSource(text, "tune.txt").size(), 10000u);
}

// The compiler throws SourceErrors, caught here through its base; what() is the first fault only.
// "H4:1" thus also shows that the empty tune it leaves behind does not replace the real message.
TEST(TuneSource, FaultsNameLineAndColumn) {
    const std::pair<std::string, const char*> cases[] = {
        {"tempo 60\nr:1\n  A4:15", "tune.txt:3:3: A4:15 lasts 273 ticks, more than 255 (split it or raise the tempo)"},
        {"tempo 0 A4:1", "tune.txt:1:7: tempo \"0\" is not a positive number"},
        {"A4:1 tempo", "tune.txt:1:6: tempo needs a value"},
        {"articulation 11 A4:1", "tune.txt:1:14: articulation \"11\" is not 0-10"},
        {"A4:1:11", "tune.txt:1:1: articulation \"11\" is not 0-10"},
        {"H4:1", "tune.txt:1:1: \"H4\" is no note (C4, F#4, Bb3; octaves 1-9, or r for a rest)"},
        {"C10:1", "tune.txt:1:1: \"C10\" is no note (C4, F#4, Bb3; octaves 1-9, or r for a rest)"},
        {"A#:1", "tune.txt:1:1: \"A#\" is no note (C4, F#4, Bb3; octaves 1-9, or r for a rest)"},
        {"A0:1", "tune.txt:1:1: \"A0\" lies outside C1-B9, the speaker's range"},
        {"Cb1:1", "tune.txt:1:1: \"Cb1\" lies outside C1-B9, the speaker's range"},
        {"A4:0", "tune.txt:1:1: length \"0\" is not a positive number of beats (2, 1/2, 1.5)"},
        {"A4:1/0", "tune.txt:1:1: length \"1/0\" is not a positive number of beats (2, 1/2, 1.5)"},
        {"A4:x", "tune.txt:1:1: length \"x\" is not a positive number of beats (2, 1/2, 1.5)"},
        {"r:1:2", "tune.txt:1:1: a rest takes no articulation"},
        {"A4 C4:1", "tune.txt:1:1: \"A4\" is no item (tempo B, articulation A, NOTE:LENGTH, r:LENGTH)"},
        {"# only a comment\n", "tune.txt: has no notes or rests (a tune needs at least one)"},
    };
    for (const auto& [text, message] : cases) {
        try {
            CompileTuneSource(text, "tune.txt");
            // Reached only if nothing was thrown; without it a source wrongly accepted would pass
            // unnoticed.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const SourceError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    std::string tooMany = "tempo 1000\n";
    for (int i = 0; i < 2491; ++i) tooMany += "C4:1 ";
    tooMany += "\nD4:1";
    try {
        CompileTuneSource(tooMany, "tune.txt");
        ADD_FAILURE() << "accepted 2,492 events";
    } catch (const SourceError& e) {
        EXPECT_STREQ(e.what(), "tune.txt:3:1: more than 2,491 notes and rests");
    }
}

}  // namespace
}  // namespace scroller::source
