// xp_scroller: compiles the sources of a scroller content set (configuration,
// script, tune, font sheets, picture) into the blocks the program loads, and
// checks a script for commands the engine would draw as text.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace xp::scroller_tool {

// Runs one command line (without the program name). Returns the exit status:
// 0 done, 1 bad input (one line per fault on err, naming the file) or
// findings of check, 2 bad usage.
int RunScrollerTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace xp::scroller_tool
