// xp_rol_compile [--builtin] [--summary] SCORE.txt OUTPUT.rol
// Compiles a score into a ROL 0.4 song file.
#include "tools/sound/builtin_song.h"
#include "tools/sound/rol_image.h"
#include "tools/sound/score.h"
#include "tools/sound/source_text.h"
#include "tools/tool_version.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>
#include "lib/files/standard_descriptors.h"

namespace {

// The limits and words quoted here are enforced by the score parser, so a change there needs a
// change here: C0-B7 is its note range 12 to 107, and vol 0-1 and bend 0-2 are the bounds it
// passes on.
constexpr const char* kUsage =
    "usage: xp_rol_compile [--builtin] [--summary] SCORE.txt OUTPUT.rol\n"
    "Compiles a score into a ROL 0.4 song.\n"
    "  --builtin  check that the score is the intro's built-in song (header, track\n"
    "             lengths, event counts, instrument changes, notes 33-86, 14,893 bytes)\n"
    "  --summary  print each voice's length, events, notes and instruments\n"
    "\n"
    "Score: words separated by blanks, '#' at the start of a word begins a comment.\n"
    "  signature TEXT, ticks-per-beat N, beats-per-measure N, editor-scale V H,\n"
    "  mode melodic|rhythm, tempo BPM, tempo-change TICK MULTIPLIER   (settings, first)\n"
    "  define NAME ... end      a pattern; $1..$9 in it are pitches given to play\n"
    "  voice N length TICKS ... end   each of the 11 voices once\n"
    "In a voice or pattern:\n"
    "  C4 F#4 Bb3  note (C4 = 60, A4 = 69; C0-B7)   r  rest\n"
    "  NOTE:D      D ticks (else the current len)   NOTE:D'  detached, last tick silent\n"
    "  len D       default duration      bar D  bar length (the next bar may be short)\n"
    "  |           bar line, checked     at T   check that the voice is at tick T\n"
    "  @name       instrument change; @name/xy keeps xy after the name's NUL\n"
    "  vol V       volume event (0-1)    bend P pitch event (0-2, 1 = none)\n"
    "  repeat N ... end                  play NAME PITCH...\n"
    "The durations of a voice must add up to its length.\n";

// Prints one row for each voice from the expanded events, so repeats and patterns count as often
// as they are played.
void PrintSummary(const sound_tools::Score& score, std::size_t imageSize) {
    std::printf("voice length notes rests lowest highest shortest timbres volumes pitches\n");
    for (const sound_tools::VoiceTrack& voice : score.voices) {
        // Zero means "none yet" for the three extremes. This works because a parsed pitch is at
        // least 12 and a duration at least 1; a voice of rests alone prints zeros.
        int rests = 0, lowest = 0, highest = 0, shortest = 0;
        for (const sound_tools::NoteEvent& note : voice.notes) {
            // Note 0 is a rest and stays out of the extremes. A detached C4:4' is stored as 3
            // ticks of note and 1 of rest, so it adds two to the notes column, one to rests, and
            // offers 3 as the shortest.
            if (note.note == 0) {
                ++rests;
                continue;
            }
            lowest = lowest == 0 ? note.note : std::min<int>(lowest, note.note);
            highest = std::max<int>(highest, note.note);
            shortest = shortest == 0 ? note.duration : std::min<int>(shortest, note.duration);
        }
        std::printf("%5d %6d %5zu %5d %6d %7d %8d %7zu %7zu %7zu\n", voice.number, voice.length, voice.notes.size(),
                    rests, lowest, highest, shortest, voice.timbres.size(), voice.volumes.size(), voice.pitches.size());
    }
    std::printf("image: %zu bytes\n", imageSize);
}

}  // namespace

int main(int argc, char** argv) {
    // Stands before any file is opened: on POSIX a new file takes the lowest free descriptor, so
    // with descriptor 1 closed an output file could receive printed text.
    xp::OpenClosedStandardDescriptors();
    if (xp::PrintedToolVersion(argc, argv, "xp_rol_compile")) return 0;
    sound_tools::CompilerCommandLine line;
    // A returned value is the exit status and ends the run; without one, line holds the two paths
    // and the options given.
    if (const auto status = sound_tools::ReadCompilerCommandLine(
            argc, argv, "xp_rol_compile", kUsage, {"--builtin", "--summary"}, "SCORE.txt and OUTPUT.rol", line)) {
        return *status;
    }
    return sound_tools::CompileFile(line.input, line.output, [&](const std::string& text) {
        const sound_tools::Score score = sound_tools::ParseScore(text);
        // The image is built here for its size alone and again for the result. The table is
        // printed before the built-in check of the next step.
        if (line.has("--summary")) PrintSummary(score, sound_tools::BuildRolImage(score).size());
        return line.has("--builtin") ? sound_tools::BuildBuiltinSongImage(score) : sound_tools::BuildRolImage(score);
    });
}
