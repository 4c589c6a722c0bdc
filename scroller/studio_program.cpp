#include "scroller/studio_program.h"

#include <iostream>
#include <memory>

#include "scroller/content_resolution.h"
#include "scroller/program.h"

namespace scroller {

host::ProgramInfo ScrollerStudioProgram() {
    host::ProgramInfo info = ScrollerProgram();
    info.withContent = [](std::string_view set) {
        ResolvedContent resolved = ResolveContent(set);
        for (const std::string& w : resolved.warnings) std::cerr << "scroller: " << w << '\n';
        return RunWith(std::make_shared<const Content>(std::move(resolved.content)));
    };
    return info;
}

}  // namespace scroller
