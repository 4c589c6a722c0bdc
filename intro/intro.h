// The intro's program object: every record of one run. One is made at load,
// before the program starts, so nothing is allocated while it runs.
#pragma once

#include "intro/graphics/graphics_state.h"
#include "intro/sequence/sequence_state.h"
#include "intro/sound/sound_state.h"

namespace pc {
class Machine;
}

namespace intro {

struct Intro {
    // Finds the sprites of the built-in blocks.
    explicit Intro(pc::Machine& m);

    pc::Machine& machine;
    SequenceState sequence;
    GraphicsState graphics;
    SoundState sound;
};

// The program's entry: makes the program's records, runs the whole intro and
// terminates through DOS.
void Run(pc::Machine& machine);

}  // namespace intro
