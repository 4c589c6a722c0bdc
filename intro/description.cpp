#include "intro/description.h"

#include "intro/intro.h"

namespace intro {

host::ProgramDescription Description() { return host::DescribeProgram("intro", {"INTRO", &Run}); }

}  // namespace intro
