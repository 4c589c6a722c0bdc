#include "scroller/program.h"

#include <memory>

#include "scroller/data/content_sets.h"
#include "scroller/scroller.h"

namespace scroller {

host::ProgramRun RunWith(std::shared_ptr<const Content> content) {
    return [content = std::move(content)](pc::Machine& machine) { Run(machine, *content); };
}

host::ProgramInfo ScrollerProgram() {
    host::ProgramInfo info;
    info.dosName = "SCROLLER";
    info.run = [](pc::Machine& machine) { Run(machine, ShowcaseContent()); };
    info.withContent = [](std::string_view set) { return RunWith(std::make_shared<const Content>(SelectContent(set))); };
    return info;
}

}  // namespace scroller
