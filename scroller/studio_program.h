// The scroller program as installed: `--content` also takes a directory of
// sources, compiled in memory before the machine starts (its warnings go to
// stderr), and its own options `--watch` and `--start-at` run such a
// directory live or from a label of its script.
#pragma once

#include "host/run/program_description.h"

namespace scroller {

host::ProgramDescription ScrollerStudioDescription();

}  // namespace scroller
