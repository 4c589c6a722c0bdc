// The scroll script: text with bracket commands. Reading on to the next
// character to draw runs every command that stands before it; "[END]" sends
// reading back to the first byte.
//
//   "[" command letter, sub-command letter, one separator, arguments
//   separated by ",", "]"        e.g. [Tf 2]  [Cc 0,32,47,1,3]
//   "[" "M" separator argument "]"  (no sub-command letter)
//   "[[" draws one "["
#pragma once

#include <cstdint>

namespace scroller {

struct Scroller;

// The byte after the one read last (textIndex wraps at 16 bits).
std::uint8_t NextScriptChar(Scroller& scroller);

struct ScriptChar {
    std::uint8_t character = 0;
    bool endMarker = false;  // "[END]": no character
};
// `c` and the characters after it up to the first one to draw, running the
// commands on the way.
ScriptChar InterpretScriptChar(Scroller& scroller, std::uint8_t c);

// The next character to draw; at "[END]" a blank, and reading starts again
// from the first byte.
std::uint8_t NextGlyphChar(Scroller& scroller);

// One argument up to and including its "," or "]" (a "]" is left to be read
// again); its value is the number its leading digits form.
std::uint16_t ReadArgument(Scroller& scroller);

// Reads on from the start of the script, running every command (S w without
// its wait) and drawing nothing, until the byte at `index` is the next
// character to read; for an index past the end marker reading starts over
// from the first byte.
void SeekScript(Scroller& scroller, std::uint16_t index);

}  // namespace scroller
