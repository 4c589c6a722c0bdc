/*
 * Declares the scroller to the host and turns its `content` option into a program ready to run.
 * The content is settled while the program info is being made, and the run functions only read it.
 */
#include "scroller/description.h"

#include "scroller/data/content_sets.h"
#include "scroller/scroller.h"

namespace scroller {

// Both functions hold a copy of the shared pointer, so the content lives as long as any copy of
// the program info does, and the two run the same set.
host::ProgramInfo ProgramWith(std::shared_ptr<const Content> content) {
    return {.dosName = "SCROLLER",
            .run = [content](pc::Machine& machine) { Run(machine, *content); },
            .runTellingWords = [content](pc::Machine& machine,
                                         pc::ShownWords& words) { RunTellingWords(machine, *content, words); },
            .awaitedKey = host::AwaitedKey{}};  // any key ends it
}

host::ProgramDescription Description() {
    return {
        .name = "scroller",
        .options = {{"content", "NAME|DIR", "a content set name or directory",
                     "a compiled-in set by name (showcase, the default; builtin)\n"
                     "or a directory of blocks laid over the built-in set"}},
        .make =
            [](const host::ProgramOptionValues& values) {
                const auto set = values.find("content");
                // Without the option the functions refer to the static showcase, so there is
                // nothing to own.
                if (set == values.end()) {
                    return std::vector<host::ProgramInfo>{
                        {.dosName = "SCROLLER",
                         .run = [](pc::Machine& machine) { Run(machine, ShowcaseContent()); },
                         .runTellingWords =
                             [](pc::Machine& machine, pc::ShownWords& words) {
                                 RunTellingWords(machine, ShowcaseContent(), words);
                             },
                         .awaitedKey = host::AwaitedKey{}}};
                }
                // SelectContent throws for a refused set, so the refusal comes before any machine
                // is running.
                host::ProgramInfo program = ProgramWith(std::make_shared<const Content>(SelectContent(set->second)));
                program.content = set->second;
                return std::vector<host::ProgramInfo>{program};
            },
    };
}

}  // namespace scroller
