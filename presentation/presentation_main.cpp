/*
 * Runs the presentation from its command line: parses the arguments, answers the actions that only
 * print or write something, then resolves the list of programs and hands it to the host. Bad
 * options and refused lists end with status 2 before anything runs.
 */
#include "presentation/presentation_main.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "host/options.h"
#include "host/program_main.h"
#include "presentation/program_table.h"
#include "lib/files/standard_descriptors.h"
#include "lib/text/printable.h"

namespace presentation {
namespace {

// A message line that echoes outside input: escaped, and cut past this.
constexpr std::size_t kShownLine = 1000;

}  // namespace

std::string PresentationHelp(std::string_view name) {
    host::HelpPage page;
    page.usage = "Usage: " + std::string(name) + " [--programs NAME[,NAME...]] [OPTION]...\n";
    page.about =
        "Runs the issue's programs one after another on one virtual PC, booted once:\n"
        "the name of each is typed at the DOS prompt, and each starts from the screen,\n"
        "keyboard buffer and interrupt vectors that the one before left. In a window\n"
        "with sound, in real time, or headless, as fast as the host allows.\n";
    // The default list is built from the program table, so the help follows a change there.
    page.programsHelp = "the programs in this order (default: " + DefaultProgramList() + ")";
    page.notes = host::HelpNotes() +
                 "\n"
                 "Every option covers the whole presentation: times are the presentation's,\n"
                 "each output is one file. --content goes to the scroller (default: " +
                 std::string(kDefaultContent) +
                 ").\n"
                 "The exit status is that of the last program run; a program that leaves an\n"
                 "interrupt vector changed ends the presentation (status 3, the program named).\n";
    return host::HelpText(page);
}

int PresentationMain(int argc, char** argv) {
    // Comes before any file is opened: a file opened while descriptor 1 or 2 is closed would take
    // that number and receive the text meant for the stream.
    xp::OpenClosedStandardDescriptors();
    // argc may be 0, and then there is no argv[0] to take a name from.
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "presentation";
    // Skips the program's name only if there is one; with argc 0 the range stays empty instead of
    // starting past its end.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    host::CommandLine line = host::ParseCommandLine(args, name);
    switch (line.action) {
        case host::CommandLine::Action::Help:
            std::cout << PresentationHelp(name);
            return 0;
        case host::CommandLine::Action::Version:
            std::cout << host::VersionText(name);
            return 0;
        case host::CommandLine::Action::Error:
            std::cerr << name << ": " << xp::Printable(line.error, kShownLine) << '\n';
            return 2;
        case host::CommandLine::Action::WriteSettings:
            return host::WriteSettingsFile(line, name);
        case host::CommandLine::Action::Run:
            break;
    }
    host::HostOptions& options = line.options;
    // An empty value counts as not given and selects the default list, so it does not reach the
    // parser's empty-name error.
    const ProgramList list = ParseProgramList(options.programs.empty() ? DefaultProgramList() : options.programs);
    if (!list.error.empty()) {
        std::cerr << name << ": --programs: " << xp::Printable(list.error, kShownLine) << '\n';
        return 2;
    }
    const bool takesContent =
        std::ranges::any_of(list.programs, [](const host::ProgramInfo& p) { return bool(p.withContent); });
    // Filled in only when a listed program takes content; for "intro,endpic" it stays empty unless
    // the user set it.
    if (options.content.empty() && takesContent) options.content = std::string(kDefaultContent);
    options.promptAtEnd = true;
    options.settingsFile = line.settingsIn;
    return host::RunPrograms(list.programs, options, name);
}

}  // namespace presentation
