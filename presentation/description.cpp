/*
 * Turns a comma-separated list of names into programs to run, and describes the presentation
 * itself as one more program whose make function does this. Description copies the table it is
 * given into that function. When called, make fills in the defaults, has ParseProgramList pick the
 * programs and hands each one the values of its own options. A refused list comes back from the
 * parser as text in `error`, and make turns that into std::invalid_argument.
 */
#include "presentation/description.h"

#include <algorithm>
#include <stdexcept>

#include "lib/text/ascii.h"
#include "lib/text/did_you_mean.h"

namespace presentation {
namespace {

// The values of `values` that are options of `program`.
host::ProgramOptionValues OwnValues(const host::ProgramDescription& program, const host::ProgramOptionValues& values) {
    host::ProgramOptionValues own;
    for (const host::ProgramOption& option : program.options) {
        // The loop goes over the program's options, not over the values, so a value meant for
        // another program is left out without an error.
        if (const auto value = values.find(option.name); value != values.end()) own.insert(*value);
    }
    return own;
}

}  // namespace

// An empty table gives an empty string, which ParseProgramList would refuse as an empty name.
std::string DefaultProgramList(std::span<const host::ProgramDescription> programs) {
    std::string names;
    for (const host::ProgramDescription& program : programs) {
        if (!names.empty()) names += ',';
        names += program.name;
    }
    return names;
}

// Takes one name per turn off the front of `text` and stops at the first bad one.
ProgramList ParseProgramList(std::string_view text, std::span<const host::ProgramDescription> programs,
                             const host::ProgramOptionValues& values) {
    ProgramList list;
    // Drops what earlier names added, so an error never comes with half a list: "intro,edit" has
    // already stored intro when edit is refused.
    const auto refuse = [&](std::string message) {
        list.programs.clear();
        list.options.clear();
        list.error = std::move(message);
        return list;
    };
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma the position is npos, and substr then takes all that is left.
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);  // "intro, endpic"
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // Reached by an empty text, by "intro,,endpic" and by "intro,", whose last turn starts
        // with nothing left.
        if (name.empty()) {
            return refuse("an empty name in the list (the programs are " + DefaultProgramList(programs) + ")");
        }
        const auto entry = std::find_if(programs.begin(), programs.end(), [&](const host::ProgramDescription& p) {
            return xp::EqualIgnoringAsciiCase(p.name, name);
        });
        if (entry == programs.end()) {
            std::vector<std::string_view> names;
            for (const host::ProgramDescription& p : programs) names.push_back(p.name);
            return refuse("unknown program '" + std::string(name) + "'" + xp::DidYouMean(name, names) +
                          " (the programs are " + DefaultProgramList(programs) + ")");
        }
        for (host::ProgramInfo& program : entry->make(OwnValues(*entry, values)))
            list.programs.push_back(std::move(program));
        // The set holds views, so the characters of the option names must outlive the list.
        for (const host::ProgramOption& option : entry->options) list.options.insert(option.name);
        if (comma == std::string_view::npos) return list;
        text = text.substr(comma + 1);
    }
}

host::ProgramDescription Description(std::span<const host::ProgramDescription> programs) {
    // The span only borrows its elements and make runs later, so the lambda captures this copy.
    const std::vector<host::ProgramDescription> table(programs.begin(), programs.end());
    const std::string defaultList = DefaultProgramList(programs);
    return {
        .name = "presentation",
        .options = {{"programs", "NAME,...", "a list of programs",
                     "the programs in this order (default: " + defaultList + ")"},
                    {"content", "NAME|DIR", "a content set name or directory",
                     "the scroller's content set (default: " + std::string(kDefaultContent) + ")"}},
        .make =
            [table, defaultList](const host::ProgramOptionValues& given) {
                host::ProgramOptionValues values = given;
                // The default goes into the copy and not into `given`, so the check below can tell
                // a set the user named from this one. With "intro,endpic" the default is dropped
                // by OwnValues, while an explicit "showcase" is an error.
                values.try_emplace("content", kDefaultContent);
                const auto list = values.find("programs");
                ProgramList chosen = ParseProgramList(list == values.end() ? defaultList : list->second, table, values);
                if (!chosen.error.empty()) throw std::invalid_argument("--programs: " + chosen.error);
                // A set given for a list without the scroller would be silently lost.
                if (given.contains("content") && !chosen.options.contains("content")) {
                    throw std::invalid_argument("--content: none of these programs has content sets");
                }
                return chosen.programs;
            },
        .promptAtEnd = true,
        .usage = "[--programs NAME[,NAME...]] [OPTION]...",
        .about =
            "Runs the issue's programs one after another on one virtual PC, booted once:\n"
            "the name of each is typed at the DOS prompt, and each starts from the screen,\n"
            "keyboard buffer and interrupt vectors that the one before left. In a window\n"
            "with sound, in real time, or headless, as fast as the host allows.\n",
        .notes =
            "\n"
            "Every option covers the whole presentation: times are the presentation's,\n"
            "each output is one file. --content goes to the scroller (default: " +
            std::string(kDefaultContent) +
            ").\n"
            "The exit status is that of the last program run; a program that leaves an\n"
            "interrupt vector changed ends the presentation (status 3, the program named).\n",
    };
}

}  // namespace presentation
