/*
 * Runs one program, or a list of them, as the command line asks and returns the exit status.
 * ProgramMain parses the words, answers help and version, reports mistakes or writes the settings
 * file, and otherwise passes its single program on to RunPrograms. That function first puts the
 * chosen content set into the programs that take one, then runs the list headless or in a window.
 * Status 2 means the request could not be met, 1 that the run ended in an exception.
 */
#include "host/program_main.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/front_ends.h"
#include "lib/files/standard_descriptors.h"
#include "lib/text/printable.h"

namespace host {
namespace {

// A message line that echoes outside input: escaped, and cut past this.
constexpr std::size_t kShownLine = 1000;

}  // namespace

int ProgramMain(int argc, char** argv, const ProgramInfo& program) {
    // Comes before anything is opened: a new file gets the lowest free descriptor, so with
    // standard error closed it could take that number and receive the messages.
    xp::OpenClosedStandardDescriptors();
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "program";
    // Leaves out argv[0] when there is one; with argc 0 both ends are argv and the list is empty.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line = ParseCommandLine(args, name);
    for (const std::string& warning : line.warnings) std::cerr << name << ": " << xp::Printable(warning, kShownLine) << '\n';
    switch (line.action) {
        case CommandLine::Action::Help:
            std::cout << HelpText(name);
            return 0;
        case CommandLine::Action::Version:
            std::cout << VersionText(name);
            return 0;
        case CommandLine::Action::Error:
            std::cerr << name << ": " << xp::Printable(line.error, kShownLine) << '\n';
            return 2;
        case CommandLine::Action::WriteSettings:
        case CommandLine::Action::Run:
            break;
    }
    // Stands ahead of the writing below, so --programs is refused for a settings file as well as
    // for a run.
    if (!line.options.programs.empty()) {
        std::cerr << name << ": --programs: this program runs alone (the presentation runs a list)\n";
        return 2;
    }
    if (line.action == CommandLine::Action::WriteSettings) return WriteSettingsFile(line, name);
    HostOptions options = line.options;
    options.settingsFile = line.settingsIn;
    return RunPrograms({program}, options, name);
}

int RunPrograms(std::vector<ProgramInfo> programs, const HostOptions& options, std::string_view name) {
    // Either option is enough to go through withContentChoice, even without --content; the content
    // passed is then empty.
    const bool choice = options.watchContent || !options.startAt.empty();
    if (!options.content.empty() || choice) {
        bool taken = false;
        for (ProgramInfo& program : programs) {
            // A program without the function needed keeps the run it came with. That is an error
            // only when no program in the list has it, which taken records.
            if (choice ? !program.withContentChoice : !program.withContent) continue;
            try {
                program.run = choice ? program.withContentChoice({options.content, options.watchContent, options.startAt})
                                     : program.withContent(options.content);
                if (!choice && program.withContentTellingWords && !options.captions.empty()) {
                    program.runTellingWords = program.withContentTellingWords(options.content);
                } else {
                    program.runTellingWords = {};  // never the built-in set's in its place
                }
            } catch (const std::exception& e) {
                // One line per fault (those after the first name the program
                // themselves), each shown escaped.
                std::string_view faults = e.what();
                std::cerr << name << ": ";
                while (!faults.empty()) {
                    const std::size_t end = faults.find('\n');
                    std::cerr << xp::Printable(faults.substr(0, end), kShownLine) << '\n';
                    faults = end == std::string_view::npos ? std::string_view{} : faults.substr(end + 1);
                }
                return 2;
            }
            taken = true;
        }
        if (!taken) {
            std::cerr << name << (choice ? (options.watchContent ? ": --watch: " : ": --start-at: ") : ": --content: ")
                      << (programs.size() == 1 ? "this program has no" : "none of these programs has")
                      << " content sets\n";
            return 2;
        }
    }
    try {
        // What is caught here was thrown by the run itself; a content set that fails has already
        // returned 2 above.
        return options.headless ? RunHeadless(programs, options, name) : RunInWindow(programs, options, name);
    } catch (const std::exception& e) {
        std::cerr << name << ": the virtual PC stopped: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace host
