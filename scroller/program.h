// The scroller as the host runs it: the built-in set unless `--content`
// names another one.
#pragma once

#include "host/run/program_info.h"

namespace scroller {

host::ProgramInfo ScrollerProgram();

}  // namespace scroller
