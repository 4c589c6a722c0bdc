// xp_endpic: turns the end screen's picture (an indexed PNG) into the palette
// and run-length stream built into endpic, and a palette and stream back into
// a PNG for inspection.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace xp::endpic {

// Runs one command line (without the program name). Returns the exit status:
// 0 done, 1 bad input (one line on err naming the file), 2 bad usage.
int RunEndpicTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace xp::endpic
