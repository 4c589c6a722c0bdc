// xp_sprite: builds the intro's sprite blocks, palette and scroll text from
// their editable sources, and decodes sprite blocks back to pictures.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace xp::sprite {

// Runs one command line (without the program name). Returns the exit status:
// 0 done, 1 bad input (one line on err naming the file), 2 bad usage.
int RunSpriteTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace xp::sprite
