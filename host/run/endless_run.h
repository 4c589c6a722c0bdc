// A headless run that can never end: a program waits for a key (its
// ProgramInfo::awaitedKey) that the scripted keys never give at a time it
// could take it, and neither --max-seconds nor --to ends the run. Said once
// at the start; the run goes on as asked. Only where that is certain.
#pragma once

#include <string>
#include <vector>

#include "host/run/program_info.h"
#include "host/run/run_options.h"

namespace host {

// The warning's line (without the program's name), or empty.
std::string EndlessRunWarning(const std::vector<ProgramInfo>& programs, const HostOptions& options);

}  // namespace host
