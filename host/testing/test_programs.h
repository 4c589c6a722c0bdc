// Small programs of the host's own, for its tests, the window check and the
// benchmarks. They use the machine as the real programs do.
#pragma once

#include "host/run/program_info.h"

namespace host::test_programs {

// Mode 13h; each frame, once the vertical retrace begins, a band of 34 rows
// (10,880 bytes) moves one row down the screen, its colours shifting. A key
// (read from the BIOS) ends it: text mode, a line, exit code 7.
extern const ProgramInfo kRetraceBands;
constexpr int kRetraceBandsExitCode = 7;
constexpr int kBandBytes = 10'880;

// Text mode: polls the console's key test until a key waits, then exits 0
// leaving the key in the buffer.
extern const ProgramInfo kKeyWait;

// Hooks INT 1Ch and INT 09h and exits without giving them back.
extern const ProgramInfo kLeavesVectorsHooked;

// Writes a line and returns without calling terminate.
extern const ProgramInfo kReturnsWithoutTerminate;

}  // namespace host::test_programs
