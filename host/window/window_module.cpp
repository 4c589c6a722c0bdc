/*
 * Exports RunWindow() with C linkage, so dlsym() finds it by the plain name in kRunWindow.
 */
#include "host/window/window_module.h"

extern "C" int xp_run_window(const std::vector<host::ProgramInfo>& programs, const host::HostOptions& options,
                             std::string_view name) {
    return host::RunWindow(programs, options, name);
}
