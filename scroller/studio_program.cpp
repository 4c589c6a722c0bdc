/*
 * Describes the studio program to its host: the options it takes and how their values become a
 * runnable program. Without --watch or --start-at the chosen set is wrapped as an ordinary
 * program, and the showcase gets a DOS session screen in front. With either option the run is
 * built separately, live from a source directory or once from a given script position. Content is
 * resolved while the program is being made, so a bad choice is reported before a machine runs.
 */
#include "scroller/studio_program.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "scroller/content_resolution.h"
#include "scroller/data/content_sets.h"
#include "scroller/description.h"
#include "scroller/dos_stage.h"
#include "scroller/live_run.h"
#include "scroller/scroller.h"

namespace scroller {
namespace {

// An empty name means the default set. Warnings go to stderr and do not stop the program.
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

// The studio's own options as given.
struct ContentChoice {
    // Views into the option values, valid only while those live; the closures built from a choice
    // therefore keep their own path, index and content.
    std::string_view content;
    bool watch = false;
    std::string_view startAt;
};

host::ProgramRun WithChoice(const ContentChoice& choice) {
    ResolvedContent resolved = Resolved(choice.content);
    std::optional<std::uint16_t> start;
    // For the compiled-in sets only a byte index is accepted as a start, so anything but digits is
    // refused here with a hint to export the sources.
    const bool named = choice.content.empty() || choice.content == kShowcaseSet || choice.content == kBuiltinSet;
    if (!choice.startAt.empty()) {
        if (named && choice.startAt.find_first_not_of("0123456789") != std::string_view::npos) {
            throw ContentError(
                "--start-at: labels come from a directory's script.txt; give --content the set's sources "
                "(xp_scroller export " +
                std::string(choice.content.empty() ? kDefaultSet : choice.content) +
                " DIR writes them) or a byte index");
        }
        // Must come before resolved is moved from below, since labels are looked up in it.
        start = StartIndex(choice.startAt, resolved);
    }
    if (choice.watch) {
        const std::filesystem::path sources{std::string(choice.content)};
        std::error_code error;
        // An empty choice means the default set and so has no directory to watch. The error code
        // makes a missing path a plain false instead of an exception.
        if (choice.content.empty() || !std::filesystem::is_directory(sources, error) || !HoldsSources(sources)) {
            throw ContentError(
                "--watch: give --content a directory of sources (config.txt, script.txt, tune.txt, "
                "fonts/, picture.png) to watch");
        }
        // Held by pointer because the lambda's captures are const while what the pointer leads to
        // can still be moved from. RunLive is handed the content as an rvalue, so the closure is
        // meant for one run.
        auto first = std::make_shared<ResolvedContent>(std::move(resolved));
        return [sources, first, start](pc::Machine& machine) { RunLive(machine, sources, std::move(*first), start); };
    }
    // Shared ownership keeps the content alive as long as any copy of the run exists.
    auto content = std::make_shared<const Content>(std::move(resolved.content));
    return Staged(choice.content, [content, start](pc::Machine& machine) { Run(machine, *content, start); });
}

}  // namespace

host::ProgramDescription ScrollerStudioDescription() {
    host::ProgramDescription description = Description();
    // The check for content returns an empty string to accept a value, otherwise the message to
    // show.
    description.options = {
        {"content", "NAME|DIR", "a content set name or directory",
         "a compiled-in set by name (showcase, the default; builtin),\n"
         "or a directory of sources or of blocks over the built-in set",
         [](std::string_view set) {
             std::error_code error;
             if (set == kBuiltinSet || set == kShowcaseSet || std::filesystem::is_directory(set, error))
                 return std::string();
             return NoSuchSet(std::string(set));
         }},
        {"watch", "", "",
         "rebuild the --content sources on every save and go on from\n"
         "the same script position"},
        {"start-at", "LABEL|INDEX", "a script label or index",
         "start the script at a label (#@ name in script.txt) or a\n"
         "byte index"},
    };
    description.make = [](const host::ProgramOptionValues& values) {
        // An option that was not given reads as empty, the same as one given without text.
        const auto given = [&](std::string_view name) -> std::string_view {
            const auto value = values.find(name);
            return value == values.end() ? std::string_view{} : std::string_view(value->second);
        };
        const std::string_view set = given("content");
        const bool watch = given("watch") == "true";
        // The showcase is the starting point; a named set replaces the whole program further down,
        // while a live or late run replaces only parts of it.
        host::ProgramInfo program = ProgramWith(std::make_shared<const Content>(ShowcaseContent()));
        if (watch || !given("start-at").empty()) {
            program.run = WithChoice({set, watch, given("start-at")});
            program.runTellingWords = {};  // the words of a live or a started-late run are not told
            program.content = std::string(set);
            return std::vector<host::ProgramInfo>{program};
        }
        // Has to precede the staging below, which wraps the run and words of whichever program is
        // chosen here.
        if (!set.empty()) program = ProgramWith(std::make_shared<const Content>(std::move(Resolved(set).content)));
        if (set.empty() || set == kShowcaseSet) {
            // The showcase on its own starts from a screen of its disk's DOS session.
            program.run = Staged(set, std::move(program.run));
            // The words are told over the same opening screen as the run shows. The capture takes
            // the old function before the assignment replaces it, so words is the earlier teller
            // and not this lambda itself.
            program.runTellingWords = [words = std::move(program.runTellingWords)](pc::Machine& machine,
                                                                                   pc::ShownWords& shown) {
                ShowDiskSession(machine);
                words(machine, shown);
            };
        }
        program.content = std::string(set);
        return std::vector<host::ProgramInfo>{program};
    };
    return description;
}

}  // namespace scroller
