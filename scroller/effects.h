// Screen effects: the text-screen effects that take down the DOS screen, the
// picture effects that bring the picture up and take it down, and the font
// plane and DAC transfers they use.
//
//  text effects          picture effects
//  0 none                0 instant          6 rows opening out
//  1 fade to black       1 rows from the bottom  7 columns closing in
//  2 characters slide right  2 rows from the top  8 columns opening out
//  3 characters slide left   3 columns from the right  9 fade in from black
//                        4 columns from the left   10 fade out while scrolling
//                        5 rows closing in
#pragma once

#include <cstdint>

namespace scroller {

struct Scroller;

// Selectors beyond the tables (which the content checks refuse) do nothing.
void RunTextEffect(Scroller& scroller, std::uint8_t index);
void RunPictureEffect(Scroller& scroller, std::uint8_t index);

// The 8,192 bytes of character set 0 in plane 2, to and from the strip buffer.
void ReadFontPlane(Scroller& scroller);
void WriteFontPlane(Scroller& scroller);
// All 256 DAC entries into PaletteWork.
void ReadDac(Scroller& scroller);

}  // namespace scroller
