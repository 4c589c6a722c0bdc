/*
 * Finds a module file beside the running executable, else in the installed module directory
 * relative to it, and opens it with dlopen.
 */
#include "host/capture/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace host {

void* LoadModule(const std::string& file, std::string& problem) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Set before anything can fail, so it stays set on success too; callers must test the handle.
    problem = file + " was not found next to the program";
    if (error) return nullptr;
    const std::filesystem::path dir = program.parent_path();
    for (const std::filesystem::path& candidate :
         {dir / file, (dir / XP_MODULES_FROM_BINDIR / file).lexically_normal()}) {
        if (!std::filesystem::exists(candidate)) continue;
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) problem = std::string("cannot load ") + file + ": " + ::dlerror();
        // The first file that exists decides, even when loading it fails.
        return module;
    }
    return nullptr;
}

}  // namespace host
