// The entry of every program's executable: parses the host options and runs
// the program headless or in a window.
//
//   int main(int argc, char** argv) { return host::ProgramMain(argc, argv, {"ENDPIC", &endpic::Run}); }
#pragma once

#include <string_view>
#include <vector>

#include "host/options/command_line.h"
#include "host/run/program_info.h"

namespace host {

int ProgramMain(int argc, char** argv, const ProgramInfo& program);

// The programs one after another on one machine, as the parsed options say:
// `--content` given to those built from content sets (status 2 when none
// is), then headless or in a window. Returns the exit status.
int RunPrograms(std::vector<ProgramInfo> programs, const HostOptions& options, std::string_view name);

}  // namespace host
