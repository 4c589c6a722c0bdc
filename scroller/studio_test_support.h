// What the installed scroller's tests and benchmarks share: its program for
// chosen values of its own options.
#pragma once

#include <string_view>

#include "host/run/program_description.h"
#include "host/run/program_info.h"

namespace scroller::testing {

// The installed scroller's program for these values of its own options.
host::ProgramInfo Studio(const host::ProgramOptionValues& values = {});

// The values of --content, --watch and --start-at as given (empty: not given).
host::ProgramOptionValues StudioChoice(std::string_view content, bool watch = false, std::string_view startAt = {});

}  // namespace scroller::testing
