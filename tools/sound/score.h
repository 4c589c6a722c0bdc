// The score: the editable source of a ROL song. Words separated by blanks;
// '#' at the start of a word comments out the rest of the line.
//
// Song settings (each optional, once):
//   signature \roll\default   ticks-per-beat 4   beats-per-measure 2
//   editor-scale 12 4         mode melodic|rhythm   tempo 120.0
//   tempo-change TICK MULTIPLIER                  (repeatable, rising ticks)
// Patterns, played from voices or other patterns:
//   define NAME ... end       $1..$9 in the body stand for pitches given to play
// Voices (all 11, each once):
//   voice N length TICKS ... end
// In a voice or pattern:
//   C4 F#4 Bb3 ...   a note (C4 = note 60, A4 = note 69 = 440 Hz; notes 12-107)
//   r                a rest
//   NOTE:D r:D $1:D  with a duration of D ticks (else the current 'len')
//   NOTE:D'          detached: sounds D-1 ticks, then a 1-tick rest
//   len D            default duration from here to the end of the block
//   bar D            bar length in ticks (default ticks-per-beat x beats-per-measure);
//                    the first bar after it may be short (a pickup)
//   |                bar line: checks that whole bars have passed since the last one
//   at T             checks that the voice stands at tick T
//   @name            instrument change at the current tick; @name/xy stores the
//                    letters xy after the name's NUL in its 9-byte field
//   vol V            volume event (0-1) at the current tick
//   bend P           pitch event (0-2, 1 = no bend) at the current tick
//   repeat N ... end the block N times
//   play NAME P...   a pattern, with as many pitches as it has parameters
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sound_tools {

inline constexpr int kVoiceCount = 11;
inline constexpr std::size_t kTimbreNameSize = 9;

enum class SongMode : std::uint8_t { Rhythm = 0, Melodic = 1 };

struct NoteEvent {
    std::uint16_t note = 0;  // 0 is a rest
    std::uint16_t duration = 0;
};

struct TimbreEvent {
    std::uint16_t tick = 0;
    std::array<std::uint8_t, kTimbreNameSize> field{};  // name, NUL, leftover bytes, NUL padding
    int line = 0;
    std::string Name() const;  // the field up to its NUL
};

struct LevelEvent {
    std::uint16_t tick = 0;
    float value = 0.0f;
};

struct VoiceTrack {
    int number = 0;  // 1 to 11
    int length = 0;  // track length in ticks
    int line = 0;    // of its 'voice' word
    std::vector<NoteEvent> notes;
    std::vector<TimbreEvent> timbres;
    std::vector<LevelEvent> volumes;
    std::vector<LevelEvent> pitches;
};

struct Score {
    std::string signature = "\\roll\\default";
    int ticksPerBeat = 4;
    int beatsPerMeasure = 4;
    int editorScaleVertical = 12;
    int editorScaleHorizontal = 4;
    SongMode mode = SongMode::Melodic;
    float tempo = 120.0f;
    std::vector<LevelEvent> tempoEvents;
    std::array<VoiceTrack, kVoiceCount> voices{};  // voice 1 first
};

// Parses, expands and checks a score: pitches, durations adding up to each
// voice's length, bar lines, tick marks, rising event ticks. Throws
// CompileError with the line at fault (and the play that led there).
Score ParseScore(std::string_view text);

}  // namespace sound_tools
