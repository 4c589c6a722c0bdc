/*
 * Wraps Run and RunTellingWords in callables and hands them to the host in one ProgramInfo; the
 * showcase entries take their content at each run, the others carry a selected set inside the
 * callable.
 */
#include "scroller/program.h"

#include <memory>

#include "scroller/data/content_sets.h"
#include "scroller/scroller.h"

namespace scroller {

host::ProgramRun RunWith(std::shared_ptr<const Content> content) {
    // The callable holds a share of the content, so the set lives as long as the callable does.
    // The pointer is dereferenced unchecked and must not be null.
    return [content = std::move(content)](pc::Machine& machine) { Run(machine, *content); };
}

host::ProgramRunTellingWords RunTellingWordsWith(std::shared_ptr<const Content> content) {
    return [content = std::move(content)](pc::Machine& machine, pc::ShownWords& words) {
        RunTellingWords(machine, *content, words);
    };
}

host::ProgramInfo ScrollerProgram() {
    host::ProgramInfo info;
    info.dosName = "SCROLLER";
    info.run = [](pc::Machine& machine) { Run(machine, ShowcaseContent()); };
    info.withContent = [](std::string_view set) { return RunWith(std::make_shared<const Content>(SelectContent(set))); };
    info.runTellingWords = [](pc::Machine& machine, pc::ShownWords& words) {
        RunTellingWords(machine, ShowcaseContent(), words);
    };
    info.withContentTellingWords = [](std::string_view set) {
        return RunTellingWordsWith(std::make_shared<const Content>(SelectContent(set)));
    };
    info.awaitedKey = host::AwaitedKey{};  // any key ends it
    return info;
}

}  // namespace scroller
