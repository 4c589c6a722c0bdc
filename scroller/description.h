// The scroller as it declares itself to the host: the built-in set unless
// its own option `--content` names another one.
#pragma once

#include "host/run/program_description.h"

namespace scroller {

host::ProgramDescription Description();

}  // namespace scroller
