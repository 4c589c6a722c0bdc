// The two ways to run a program; each returns the process's exit status.
#pragma once

#include <string_view>

#include "host/options.h"
#include "host/program_info.h"

namespace host {

// No window, no audio device; virtual time as fast as the host allows.
int RunHeadless(const ProgramInfo& program, const HostOptions& options, std::string_view name);
// An SDL2 window with sound, in real time. Without a display: one line on
// stderr, status 1.
int RunInWindow(const ProgramInfo& program, const HostOptions& options, std::string_view name);

}  // namespace host
