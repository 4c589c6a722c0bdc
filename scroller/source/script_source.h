// script.txt: the scroll script as text.
//
// Printable ASCII stands for itself. A line break is one blank, except after
// a line that ends in a backslash, which joins the next line directly; the
// line break at the end of the file adds nothing. Lines that begin with '#'
// are dropped whole; those that begin with "#@" name the position after them
// (a label, for seeking; nothing in the block). Escapes: \xHH any byte, \\ a backslash. Every other
// byte (tab, carriage return, non-ASCII) and every other escape is an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scroller/source/source_error.h"

namespace scroller::source {

// A position named in the script: a comment line "#@ name" names the byte
// that follows it.
struct ScriptLabel {
    std::string name;
    std::size_t index = 0;
    friend bool operator==(const ScriptLabel&, const ScriptLabel&) = default;
};

struct CompiledScript {
    std::vector<std::uint8_t> bytes;
    std::vector<ScriptLabel> labels;  // in script order
    std::vector<SourcePlace> places;  // where each byte comes from
    SourcePlace end;                  // just after the last character of the text

    // Where byte offset comes from; past the compiled bytes (the zero fill), the end.
    SourcePlace PlaceOf(std::size_t offset) const { return offset < places.size() ? places[offset] : end; }
};

// Throws SourceError naming file, line and column; refuses a script longer
// than its 7,000-byte block.
CompiledScript CompileScriptSource(std::string_view text, const std::string& file);

}  // namespace scroller::source
