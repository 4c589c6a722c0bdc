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
}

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

// The program's entry: makes the program's records, runs the whole intro and
// terminates through DOS.
void Run(pc::Machine& machine);
// The same, telling `words` which words of the scroll line each frame shows.
void RunTellingWords(pc::Machine& machine, pc::ShownWords& words);

}  // namespace intro
