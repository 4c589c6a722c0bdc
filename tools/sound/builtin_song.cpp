#include "tools/sound/builtin_song.h"

#include "tools/sound/rol_image.h"
#include "tools/sound/source_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace sound_tools {
namespace {

struct Change {
    int tick;
    std::string_view name;
};

// A row takes one of two forms. With changes filled, the list is matched name by name and tick by
// tick, and the last two fields are ignored; with changes empty, CheckTimbres builds the list from
// them.
struct VoiceRule {
    int length;
    int noteEvents;
    std::vector<Change> changes;  // exact instrument changes, or empty for an alternating voice
    int alternations;             // "marimba1"/"harp2" changes from tick 0 (alternating voices)
    bool endsWithBells;           // then "bells" at tick 784
};

// Row v is matched with score.voices[v], so the order of the rows is the order of the voices. The
// table is built on the first call and kept; its string_views point at literals, which live as
// long as the program.
const std::array<VoiceRule, kVoiceCount>& Rules() {
    static const std::array<VoiceRule, kVoiceCount> rules{{
        {818, 322, {{0, "bells"}, {264, "accordn"}, {524, "bells"}, {784, "accordn"}, {800, "bells"}}, 0, false},
        {818, 328, {{0, "marimba1"}}, 0, false},
        {818, 359, {}, 31, true},
        {818, 278, {}, 19, true},
        {818, 391, {{0, "bassharp"}}, 0, false},
        {816, 311, {{0, "bassharp"}}, 0, false},
        {818, 278, {}, 19, false},
        {818,
         322,
         {{0, "bells"}, {136, "flute"}, {264, "bells"}, {396, "flute"}, {524, "bells"}, {656, "flute"}},
         0,
         false},
        {818,
         322,
         {{0, "bells"}, {136, "flute"}, {264, "bells"}, {396, "flute"}, {524, "bells"}, {656, "flute"}},
         0,
         false},
        {0, 0, {{0, "piano1"}}, 0, false},
        {0, 0, {{0, "piano1"}}, 0, false},
    }};
    return rules;
}

constexpr int kBellsTick = 784;
constexpr int kLowestNote = 33;
constexpr int kHighestNote = 86;

std::string Voice(const VoiceTrack& voice) { return "voice " + std::to_string(voice.number) + ": "; }

void CheckHeader(const Score& score) {
    if (score.signature != "\\roll\\default") throw CompileError(0, "the built-in song's signature is \\roll\\default");
    if (score.ticksPerBeat != 4) throw CompileError(0, "the built-in song has 4 ticks per beat");
    if (score.beatsPerMeasure != 2) throw CompileError(0, "the built-in song has 2 beats per measure");
    if (score.mode != SongMode::Melodic) throw CompileError(0, "the built-in song is in melodic mode");
    if (score.tempo != 120.0f) throw CompileError(0, "the built-in song's basic tempo is 120.0");
    // The multipliers are compared exactly, so the score's value must parse to the same float as
    // the literal here.
    const std::array<std::pair<int, float>, 3> tempo{{{0, 1.0f}, {784, 0.8f}, {802, 0.6f}}};
    bool same = score.tempoEvents.size() == tempo.size();
    // Testing same in the loop condition keeps a list of another size from being indexed and stops
    // at the first difference.
    for (std::size_t i = 0; same && i < tempo.size(); ++i)
        same = score.tempoEvents[i].tick == tempo[i].first && score.tempoEvents[i].value == tempo[i].second;
    if (!same) throw CompileError(0, "the built-in song's tempo changes are 0 x1.0, 784 x0.8, 802 x0.6");
}

// Brings both forms of rule to one expected list and then compares it entry by entry. For voice 3,
// 31 alternations plus the closing bells make 32 expected changes.
void CheckTimbres(const VoiceTrack& voice, const VoiceRule& rule) {
    std::vector<Change> expected = rule.changes;
    if (expected.empty()) {
        // Tick -1 marks a change whose time is left open. Even positions are marimba1, so an odd
        // count such as 31 or 19 also ends on marimba1.
        for (int i = 0; i < rule.alternations; ++i) expected.push_back({-1, i % 2 == 0 ? "marimba1" : "harp2"});
        if (rule.endsWithBells) expected.push_back({kBellsTick, "bells"});
    }
    // The counts must agree before the loop below, which uses one index for both lists.
    if (voice.timbres.size() != expected.size())
        throw CompileError(voice.line,
                           Voice(voice) + "the built-in song has " + std::to_string(expected.size()) +
                               " instrument changes here, the score " + std::to_string(voice.timbres.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TimbreEvent& event = voice.timbres[i];
        // An open tick stays open except for the first change, which must come at tick 0 so that
        // the voice has an instrument from its start.
        const int tick = expected[i].tick >= 0 ? expected[i].tick : (i == 0 ? 0 : -1);
        if (event.Name() != expected[i].name)
            throw CompileError(event.line,
                               Voice(voice) + "instrument change " + std::to_string(i + 1) + " must be @" +
                                   std::string(expected[i].name) + ", not @" + event.Name());
        if (tick >= 0 && event.tick != tick)
            throw CompileError(event.line,
                               Voice(voice) + "@" + event.Name() + " must come at tick " + std::to_string(tick) +
                                   ", not " + std::to_string(event.tick));
        // Open changes have to leave tick 784 and later to the closing bells. Voice 7 has no such
        // ending and therefore no limit here.
        if (tick < 0 && rule.endsWithBells && event.tick >= kBellsTick)
            throw CompileError(event.line, Voice(voice) + "alternating changes end before tick 784");
    }
}

void CheckNotes(const VoiceTrack& voice, const VoiceRule& rule) {
    if (voice.length != rule.length)
        throw CompileError(voice.line,
                           Voice(voice) + "the built-in song's track is " + std::to_string(rule.length) +
                               " ticks long, not " + std::to_string(voice.length));
    if (static_cast<int>(voice.notes.size()) != rule.noteEvents)
        throw CompileError(voice.line,
                           Voice(voice) + "the built-in song has " + std::to_string(rule.noteEvents) +
                               " note events here, the score " + std::to_string(voice.notes.size()));
    // Note 0 is exempt from the range. Voices 10 and 11 have no note events, so the loop does
    // nothing for them.
    for (const NoteEvent& note : voice.notes)
        if (note.note != 0 && (note.note < kLowestNote || note.note > kHighestNote))
            throw CompileError(
                voice.line,
                Voice(voice) + "note " + std::to_string(note.note) + " lies outside the song's range 33-86");
}

}  // namespace

void CheckBuiltinSong(const Score& score) {
    CheckHeader(score);
    // Zero means that no note other than 0 has been met yet. A score without one would keep it at
    // 0 and be refused by the test for 1 below.
    int shortest = 0;
    bool leftovers = false;
    for (std::size_t v = 0; v < kVoiceCount; ++v) {
        const VoiceTrack& voice = score.voices[v];
        CheckNotes(voice, Rules()[v]);
        CheckTimbres(voice, Rules()[v]);
        for (const NoteEvent& note : voice.notes)
            if (note.note != 0 && (shortest == 0 || note.duration < shortest)) shortest = note.duration;
        // The scan starts right behind the name, and zero bytes do not count, so a field padded
        // with zeros adds nothing. One field with other bytes there, in any voice, is enough for
        // the whole song.
        for (const TimbreEvent& event : voice.timbres)
            leftovers = leftovers ||
                std::any_of(event.field.begin() + static_cast<std::ptrdiff_t>(event.Name().size()), event.field.end(),
                            [](std::uint8_t c) { return c != 0; });
    }
    if (shortest != 1)
        throw CompileError(0,
                           "the built-in song's shortest note lasts 1 tick, the score's " + std::to_string(shortest));
    if (!leftovers) throw CompileError(0, "some of the built-in song's name fields keep letters after the NUL");
}

std::vector<std::uint8_t> BuildBuiltinSongImage(const Score& score) {
    CheckBuiltinSong(score);
    std::vector<std::uint8_t> image = BuildRolImage(score);
    if (image.size() != kBuiltinSongSize) {
        // Both sizes become signed before the subtraction, since an unsigned difference would wrap
        // when the image is too long. An image of 14,899 bytes gives -6, and the message says to
        // remove 6 bytes, which is one event.
        const long diff = static_cast<long>(kBuiltinSongSize) - static_cast<long>(image.size());
        throw CompileError(0,
                           "the song image has " + std::to_string(image.size()) + " bytes, the built-in song " +
                               std::to_string(kBuiltinSongSize) + " (" + (diff > 0 ? "add " : "remove ") +
                               std::to_string(std::abs(diff)) + " bytes: 6 per volume or pitch event)");
    }
    return image;
}

}  // namespace sound_tools
