// A short line over the window's picture ("Screenshot saved to ..."), drawn
// by the window into its own canvas after the picture: never part of a
// screenshot, a video or the frames, which come from the VGA. White text in
// the video BIOS's 8x16 font on a dark box at the picture's top left, the
// font enlarged by whole steps with the picture (1 up to 480 rows, 2 up to
// 960, ...); a message wider than the picture goes on over up to three
// lines, broken after a blank (or else a '/') where it can, and what still does
// not fit is cut with "..." at its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/display_geometry.h"

namespace host {

// How long a message stays.
constexpr std::chrono::milliseconds kMessageShown{4000};

// The box the message takes over a picture at `area`; empty for no text.
Rect MessageBox(std::string_view text, const Rect& area);

// Draws the message into `canvas` (0x00RRGGBB, `pitch` pixels a row, at
// least as large as `area`); returns the box drawn.
Rect DrawMessage(std::string_view text, const Rect& area, std::uint32_t* canvas, int pitch);

constexpr int kMessageLines = 3;

// The characters of the font for UTF-8 text: ASCII as it is, any other
// character '?'; cut to `columns` with "..." when longer.
std::string MessageCharacters(std::string_view utf8, int columns);
// The message's lines of at most `columns` characters of the font.
std::vector<std::string> MessageLines(std::string_view utf8, int columns);

}  // namespace host
