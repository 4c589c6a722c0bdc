// The two ways to run a program, or several one after another on one
// machine; each returns the process's exit status.
#pragma once

#include <string_view>
#include <vector>

#include "host/options/command_line.h"
#include "host/run/program_info.h"

namespace host {

// No window, no audio device; virtual time as fast as the host allows.
int RunHeadless(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name);
// An SDL2 window with sound, in real time. Without a display: one line on
// stderr, status 1.
int RunInWindow(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name);

}  // namespace host
