#include "scroller/description.h"

#include <memory>

#include "scroller/data/content_sets.h"
#include "scroller/scroller.h"

namespace scroller {

host::ProgramDescription Description() {
    return {
        .name = "scroller",
        .options = {{"content", "NAME|DIR", "a content set name or directory",
                     "a compiled-in set by name (builtin, the default; showcase)\n"
                     "or a directory laid over the built-in set"}},
        .make =
            [](const host::ProgramOptionValues& values) {
                const auto set = values.find("content");
                if (set == values.end()) {
                    return std::vector<host::ProgramInfo>{
                        {"SCROLLER", [](pc::Machine& machine) { Run(machine, BuiltinContent()); }}};
                }
                auto content = std::make_shared<const Content>(SelectContent(set->second));
                return std::vector<host::ProgramInfo>{
                    {"SCROLLER", [content = std::move(content)](pc::Machine& machine) { Run(machine, *content); }}};
            },
    };
}

}  // namespace scroller
