// The project's own modules (xp_video.so, xp_window.so), loaded when first
// needed so that a start that does not need them does not wait for their
// libraries: from next to the program (the build tree) or from the installed
// lib/xmas-presentation, never from the environment or the current directory.
#pragma once

#include <string>

namespace host {

// The module's handle, kept for the process's life, or nullptr with `problem`
// set: not found, or not loadable.
void* LoadModule(const std::string& file, std::string& problem);

}  // namespace host
