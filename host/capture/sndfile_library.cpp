/*
 * Opens libsndfile on first use and hands out a table of its functions. The table is filled once,
 * under call_once, and the outcome is kept for later calls.
 */
#include "host/capture/sndfile_library.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace host {

const SndfileLibrary& Sndfile() {
    static std::once_flag once;
    static SndfileLibrary library;
    static std::string problem;
    std::call_once(once, [] {
        // By its name, as the dynamic linker would have found it at the start.
        void* handle = ::dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            problem = std::string("cannot load libsndfile: ") + ::dlerror();
            return;
        }
        const auto find = [&](auto& function, const char* name) {
            // decltype of a reference parameter is a reference type, which must be stripped to
            // name the pointer type for the cast.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            if (function == nullptr && problem.empty()) problem = std::string("libsndfile has no ") + name;
        };
        SndfileLibrary loaded;
        find(loaded.openVirtual, "sf_open_virtual");
        find(loaded.strerror, "sf_strerror");
        find(loaded.errorNumber, "sf_error_number");
        find(loaded.command, "sf_command");
        find(loaded.writeShort, "sf_write_short");
        find(loaded.close, "sf_close");
        // Copied only when complete, so a null `close` stands for any failure; as this block
        // returns normally even then, later calls do not try again but throw the same message.
        if (problem.empty()) library = loaded;
    });
    if (library.close == nullptr) throw std::runtime_error(problem);
    return library;
}

}  // namespace host
