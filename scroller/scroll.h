// The scrolling text: fonts, the colour table, the 328 x 34 scroll buffer
// with a new glyph at its right edge, the strip's motion and the strip laid
// over the picture and copied to the screen.
#pragma once

#include <cstddef>

namespace scroller {

struct Scroller;

// glyphHeight, fontPointer, glyphOffset and rowWords from fontNumber,
// doubleHeight and scrollSpeed.
void FontSetup(Scroller& scroller);
// ColourTable[i] = ColourMap[pattern level of i].
void BuildColourTable(Scroller& scroller, std::size_t pattern);
// A glyph when one is due (which reads the script), then the shift.
void ScrollStep(Scroller& scroller);
// The strip moves by at most one row.
void WaveStep(Scroller& scroller);
// Picture rows under the strip, text over them, then after the retrace wait
// the strip to the screen.
void DrawStrip(Scroller& scroller);

}  // namespace scroller
