// The intro as it declares itself to the host: it takes no options of its own.
#pragma once

#include "host/run/program_description.h"

namespace intro {

host::ProgramDescription Description();

}  // namespace intro
