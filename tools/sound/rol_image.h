// ROL 0.4 song images (little-endian):
//
//   offset  size  field
//   0       2     major version 0
//   2       2     minor version 4
//   4       40    signature, NUL-padded
//   44      2     ticks per beat
//   46      2     beats per measure
//   48      2     editor scale, vertical
//   50      2     editor scale, horizontal
//   52      1     reserved, 0
//   53      1     mode: 0 rhythm, 1 melodic
//   54      128   editor data, 0
//   182     15    tempo track name
//   197     4     basic tempo (float)
//   201     2+6t  tempo events: count, then (tick, float multiplier)
// then for each of the 11 voices:
//   15 note track name, 2 length, 4 x n (note, duration)
//   15 timbre track name, 2 count, 14 x t (tick, 9-byte name, 0, 16-bit 0)
//   15 volume track name, 2 count, 6 x v (tick, float 0-1)
//   15 pitch track name, 2 count, 6 x p (tick, float, 1 = no bend)
#pragma once

#include "tools/sound/score.h"

#include <cstdint>
#include <vector>

namespace sound_tools {

std::vector<std::uint8_t> BuildRolImage(const Score& score);

}  // namespace sound_tools
