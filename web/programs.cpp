// The programs of the browser module: every program of the build.
#include "host/web/web_programs.h"
#include "programs/registry.h"

namespace host {

std::span<const ProgramDescription> WebPrograms() { return programs::All(); }

}  // namespace host
