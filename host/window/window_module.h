// The window front end as a module of its own (xp_window.so: SDL2 and the
// some 30 libraries it brings), loaded by RunInWindow() (host/window/window.h)
// only when a window is opened; a headless run or --help never loads them.
// The module takes everything else from the program that loads it.
#pragma once

#include <string_view>
#include <vector>

#include "host/run/program_info.h"
#include "host/run/run_options.h"

namespace host {

// RunInWindow() as the module has it.
int RunWindow(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name);

using RunWindowFunction = int (*)(const std::vector<ProgramInfo>& programs, const HostOptions& options,
                                  std::string_view name);
inline constexpr const char* kRunWindow = "xp_run_window";

}  // namespace host
