// The headless front end: a program, or several one after another on one
// machine, run without a window; returns the process's exit status.
#pragma once

#include <string_view>
#include <vector>

#include "host/run/program_info.h"
#include "host/run/run_options.h"

namespace host {

// No window, no audio device; virtual time as fast as the host allows.
int RunHeadless(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name);

}  // namespace host
