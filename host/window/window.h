// The window front end: a program, or several one after another on one
// machine, in an SDL2 window with sound, in real time; returns the process's
// exit status. Without a display: one line on stderr, status 1. It loads
// the window module (window_module.h, xp_window.so) when a window opens.
#pragma once

#include <string_view>
#include <vector>

#include "host/run/program_info.h"
#include "host/run/run_options.h"

namespace host {

int RunInWindow(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name);

}  // namespace host
