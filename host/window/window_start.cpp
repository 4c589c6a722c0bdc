/*
 * Opens the window front end at run time: loads the module, looks up its entry function by name
 * and hands the call over. Without the module or its entry, it reports the problem on stderr and
 * returns 1.
 */
#include <dlfcn.h>

#include <iostream>

#include "host/capture/module_loader.h"
#include "host/window/window.h"
#include "host/window/window_module.h"

namespace host {

int RunInWindow(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name) {
    std::string problem;
    void* module = LoadModule("xp_window.so", problem);
    // dlsym() is skipped for a null module, since on Linux a null handle means a search through
    // everything already loaded.
    const auto run = module != nullptr ? reinterpret_cast<RunWindowFunction>(::dlsym(module, kRunWindow)) : nullptr;
    if (run == nullptr) {
        std::cerr << name << ": no window: " << (module == nullptr ? problem : "xp_window.so is not the window module")
                  << "; run with --headless\n";
        return 1;
    }
    return run(programs, options, name);
}

}  // namespace host
