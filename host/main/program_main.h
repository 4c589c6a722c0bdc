// The entry of every program's executable, single programs and the
// presentation alike: parses the command line (the host's options and the
// program's own), makes the program's run from them and runs it headless or
// in a window.
//
//   int main(int argc, char** argv) { return host::ProgramMain(argc, argv, endpic::Description()); }
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "host/options/command_line.h"
#include "host/run/program_description.h"

namespace host {

// `others`: every program the settings file may have a section of (their
// own options are passed over outside this program's section).
int ProgramMain(int argc, char** argv, const ProgramDescription& program,
                std::span<const ProgramDescription> others = {});
// A program that takes no options of its own, named by its executable.
int ProgramMain(int argc, char** argv, const ProgramInfo& program);

// The programs one after another on one machine, headless or in a window,
// as the parsed options say. Returns the exit status.
int RunPrograms(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name);

}  // namespace host
