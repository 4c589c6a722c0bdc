// The scroller program as installed: `--content` also takes a directory of
// sources, compiled in memory before the machine starts (its warnings go to
// stderr).
#pragma once

#include "host/program_info.h"

namespace scroller {

host::ProgramInfo ScrollerStudioProgram();

}  // namespace scroller
