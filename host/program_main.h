// The entry of every program's executable: parses the host options and runs
// the program headless or in a window.
//
//   int main(int argc, char** argv) { return host::ProgramMain(argc, argv, {"ENDPIC", &endpic::Run}); }
#pragma once

#include "host/program_info.h"

namespace host {

int ProgramMain(int argc, char** argv, const ProgramInfo& program);

}  // namespace host
