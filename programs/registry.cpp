/*
 * Builds the table of programs once, on the first call of All(), and looks names up in it, so
 * spans and references handed out stay valid until the process ends.
 */
#include "programs/registry.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "endpic/description.h"
#include "intro/description.h"
#include "presentation/description.h"
#include "scroller/description.h"

namespace programs {

std::span<const host::ProgramDescription> All() {
    static const std::vector<host::ProgramDescription> all = [] {
        std::vector<host::ProgramDescription> programs{intro::Description(), scroller::Description(),
                                                       endpic::Description()};
        // The presentation is described from the three programs before it, so it has to be added
        // last.
        programs.push_back(presentation::Description(programs));
        return programs;
    }();
    return all;
}

const host::ProgramDescription& Find(std::string_view name) {
    for (const host::ProgramDescription& program : All()) {
        if (program.name == name) return program;
    }
    throw std::out_of_range("no program '" + std::string(name) + "'");
}

}  // namespace programs
