#include <string>
#include <vector>

#include "host/main/program_main.h"
#include "programs/registry.h"
#include "scroller/studio_program.h"

namespace programs {
namespace {

// The programs as their executables run them: those of All(), the scroller
// as installed (directories of sources, --watch, --start-at).
std::span<const host::ProgramDescription> Installed() {
    static const std::vector<host::ProgramDescription> installed = [] {
        std::vector<host::ProgramDescription> programs(All().begin(), All().end());
        for (host::ProgramDescription& program : programs) {
            if (program.name == "scroller") program = scroller::ScrollerStudioDescription();
        }
        return programs;
    }();
    return installed;
}

}  // namespace

int Main(int argc, char** argv, std::string_view name) {
    for (const host::ProgramDescription& program : Installed()) {
        if (program.name == name) return host::ProgramMain(argc, argv, program, Installed());
    }
    return host::ProgramMain(argc, argv, Find(name), Installed());  // throws: not a program of the build
}

}  // namespace programs
