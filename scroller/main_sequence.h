// The phases of a run, for the program's entry and for a run that takes up
// new content while it goes on.
#pragma once

namespace scroller {

struct Scroller;

// The text-screen effect, mode 13h, the tune and the tick handler, the
// picture's palette and entry effect, the font.
void StartUp(Scroller& scroller);
// A fresh program object takes over a running one: the speaker off, the
// tune from before its first event, the tick handler on the new object, the
// picture and its palette at once (no effect), the font.
void TakeOver(Scroller& scroller, const Scroller& previous);
// One frame of the loop; true when a key is waiting.
bool Frame(Scroller& scroller);
// Reads the key, the exit effect, the vector given back, the speaker off,
// text mode, terminate.
[[noreturn]] void ShutDown(Scroller& scroller);

}  // namespace scroller
