#include "scroller/studio_program.h"

#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "scroller/content_resolution.h"
#include "scroller/data/content_sets.h"
#include "scroller/dos_stage.h"
#include "scroller/live_run.h"
#include "scroller/program.h"
#include "scroller/scroller.h"

namespace scroller {
namespace {

ResolvedContent Resolved(std::string_view set) {
    ResolvedContent resolved = ResolveContent(set.empty() ? kDefaultSet : set);
    for (const std::string& w : resolved.warnings) std::cerr << "scroller: " << w << '\n';
    return resolved;
}

// The showcase on its own starts from a screen of its disk's DOS session.
host::ProgramRun Staged(std::string_view set, host::ProgramRun run) {
    if (!set.empty() && set != kShowcaseSet) return run;
    return [run = std::move(run)](pc::Machine& machine) {
        ShowDiskSession(machine);
        run(machine);
    };
}

host::ProgramRun WithChoice(const host::ProgramInfo::ContentChoice& choice) {
    ResolvedContent resolved = Resolved(choice.content);
    std::optional<std::uint16_t> start;
    const bool named = choice.content.empty() || choice.content == kShowcaseSet || choice.content == kBuiltinSet;
    if (!choice.startAt.empty()) {
        if (named && choice.startAt.find_first_not_of("0123456789") != std::string_view::npos) {
            throw ContentError("--start-at: labels come from a directory's script.txt; give --content the set's sources "
                               "(xp_scroller export " +
                               std::string(choice.content.empty() ? kDefaultSet : choice.content) +
                               " DIR writes them) or a byte index");
        }
        start = StartIndex(choice.startAt, resolved);
    }
    if (choice.watch) {
        const std::filesystem::path sources{std::string(choice.content)};
        std::error_code error;
        if (choice.content.empty() || !std::filesystem::is_directory(sources, error) || !HoldsSources(sources)) {
            throw ContentError("--watch: give --content a directory of sources (config.txt, script.txt, tune.txt, "
                               "fonts/, picture.png) to watch");
        }
        auto first = std::make_shared<ResolvedContent>(std::move(resolved));
        return [sources, first, start](pc::Machine& machine) { RunLive(machine, sources, std::move(*first), start); };
    }
    auto content = std::make_shared<const Content>(std::move(resolved.content));
    return Staged(choice.content, [content, start](pc::Machine& machine) { Run(machine, *content, start); });
}

}  // namespace

host::ProgramInfo ScrollerStudioProgram() {
    host::ProgramInfo info = ScrollerProgram();
    info.run = Staged({}, info.run);
    info.withContent = [](std::string_view set) {
        return Staged(set, RunWith(std::make_shared<const Content>(std::move(Resolved(set).content))));
    };
    info.runTellingWords = [](pc::Machine& machine, pc::ShownWords& words) {
        ShowDiskSession(machine);
        RunTellingWords(machine, ShowcaseContent(), words);
    };
    info.withContentTellingWords = [](std::string_view set) -> host::ProgramRunTellingWords {
        host::ProgramRunTellingWords run =
            RunTellingWordsWith(std::make_shared<const Content>(std::move(Resolved(set).content)));
        if (!set.empty() && set != kShowcaseSet) return run;
        return [run = std::move(run)](pc::Machine& machine, pc::ShownWords& words) {
            ShowDiskSession(machine);
            run(machine, words);
        };
    };
    info.withContentChoice = WithChoice;
    return info;
}

}  // namespace scroller
