// Every program of the build, as each declares itself in its own folder:
// the one list that the executables' mains, the presentation and the
// browser page take them from.
#pragma once

#include <span>
#include <string_view>

#include "host/run/program_description.h"

namespace programs {

// In the order the page offers them: the intro, the scroller, the end
// screen, then the presentation of the three.
std::span<const host::ProgramDescription> All();

// The program of that name; throws std::out_of_range for a name not in All().
const host::ProgramDescription& Find(std::string_view name);

// The main of the program of that name, as its executable runs it: the
// scroller as installed (programs/main.cpp; not in the browser build).
int Main(int argc, char** argv, std::string_view name);

}  // namespace programs
