// The programs a browser module carries, in the order the page offers them.
// The module's own list (web/programs.cpp) defines WebPrograms().
#pragma once

#include <span>

#include "host/options/page_options.h"

namespace host {

std::span<const ProgramDescription> WebPrograms();

}  // namespace host
