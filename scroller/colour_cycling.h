// Colour cycling: up to 16 ranges of DAC entries, each rotated by one place
// every `delay` frames.
#pragma once

namespace scroller {

struct Scroller;

// The retrace wait, then one step of every slot that is not off.
void CycleColours(Scroller& scroller);

}  // namespace scroller
