// tune.txt: the PC-speaker tune as a one-voice note list.
//
// Whitespace-separated items; a '#' that begins an item comments out the
// rest of the line; "|" bar lines are ignored.
//   tempo B           beats per minute from here on (120 until given)
//   articulation A    0-10, default for the notes that follow (0 until given):
//                     10 - A tenths of each note sound
//   NAME[#|b]OCTAVE:LENGTH[:A]   a note, scientific pitch (A4 = 440 Hz),
//                     octaves 1-9; LENGTH in beats: 2, 1/2, 1.5
//   r:LENGTH          a rest
// Event ends lie on the tick grid (1,193,182 / 65,536 Hz) at the running
// total of time, rounded to the nearest tick; every event lasts 1-255 ticks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scroller::source {

// The tune block as stored: 36-byte header, then 4-byte events. Throws
// SourceError naming file, line and column.
std::vector<std::uint8_t> CompileTuneSource(std::string_view text, const std::string& file);

}  // namespace scroller::source
