// The intro's program object: every record of one run. One is made at load,
// before the program starts, so nothing is allocated while it runs.
#pragma once

#include "intro/graphics/graphics_state.h"
#include "intro/sequence/sequence_state.h"
#include "intro/sequence/shown_words.h"
#include "intro/sound/sound_state.h"

namespace pc {
class Machine;
class ShownWords;
}  // namespace pc

namespace intro {

struct Intro {
    // Finds the sprites of the built-in blocks.
    explicit Intro(pc::Machine& m);

    pc::Machine& machine;
    SequenceState sequence;
    GraphicsState graphics;
    SoundState sound;
    // Told the scroll line's visible words after each frame is shown; may be null.
    pc::ShownWords* shownWords = nullptr;
    ShownWordsText words;
};

// When the second scene, which only an Escape ends, has begun at the
// earliest, in seconds of a run on the fastest profile (the 486DX2-66), with
// a margin: scene 1 ends by itself after 19.5 s there, or on an Escape, after
// which scene 2 has begun 0.9 s into the run at the soonest. So the first
// Escape can end the intro no sooner than the first time, a later one no
// sooner than the second.
constexpr double kSceneTwoBegunAtTheSoonestSeconds = 15.0;
constexpr double kSceneTwoBegunAfterAnEscapeSeconds = 0.5;

// The program's entry: makes the program's records, runs the whole intro and
// terminates through DOS.
void Run(pc::Machine& machine);
// The same, telling `words` which words of the scroll line each frame shows.
void RunTellingWords(pc::Machine& machine, pc::ShownWords& words);

}  // namespace intro
