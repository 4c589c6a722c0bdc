// The scroller as the host runs it: the showcase unless `--content` names
// another set (a compiled-in one or a directory of blocks).
#pragma once

#include <memory>

#include "host/program_info.h"
#include "scroller/content.h"

namespace scroller {

host::ProgramInfo ScrollerProgram();

// The program running `content`.
host::ProgramRun RunWith(std::shared_ptr<const Content> content);
// The same, telling the words its strip shows.
host::ProgramRunTellingWords RunTellingWordsWith(std::shared_ptr<const Content> content);

}  // namespace scroller
