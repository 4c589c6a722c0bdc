// The scroller as it declares itself to the host: the showcase unless its
// own option `--content` names another set (a compiled-in one or a
// directory of blocks). The installed program adds directories of sources,
// --watch and --start-at (scroller/studio_program.h).
#pragma once

#include <memory>

#include "host/run/program_description.h"
#include "scroller/content.h"

namespace scroller {

host::ProgramDescription Description();

// The program running `content`, and the same telling the words its strip shows.
host::ProgramInfo ProgramWith(std::shared_ptr<const Content> content);

}  // namespace scroller
