// How a run ends for the one who started it: the exit status and the message
// about vectors left changed. Shared by every front end.
#pragma once

#include <string>

#include "host/run/session.h"

namespace host {

// Exit status of a run: 1 when an output failed (that wins), 3 when vectors
// were left changed, 124 at the time limit, 0 when the host powered off, else
// the program's exit code.
int ExitStatus(const SessionResult& result, bool outputsWritten);

// One line per changed vector: "08h was F000:FEA5, now 1000:0100".
std::string DescribeVectorChanges(const SessionResult& result);

}  // namespace host
