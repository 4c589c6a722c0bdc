/*
 * Takes an executable from its arguments to its exit status. ProgramMain parses the command line,
 * answers help, version, errors and settings requests at once, and otherwise has the description
 * make its programs and gives them to RunPrograms, which picks the headless or the window run.
 * Messages go to stderr under the executable's name.
 */
#include "host/main/program_main.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/run/headless.h"
#include "host/window/window.h"
#include "lib/files/standard_descriptors.h"
#include "lib/text/printable.h"

namespace host {
namespace {

// A message line that echoes outside input: escaped, and cut past this.
constexpr std::size_t kShownLine = 1000;

// argv[0] loses its folders, so "/usr/bin/endpic" gives "endpic"; an empty argument list gives
// "program".
std::string ExecutableName(int argc, char** argv) {
    return argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "program";
}

}  // namespace

int ProgramMain(int argc, char** argv, const ProgramDescription& program, std::span<const ProgramDescription> others) {
    // Comes before any file is opened: a file opened while descriptor 0, 1 or 2 is closed would
    // take that number, and the output meant for the terminal would go into it.
    xp::OpenClosedStandardDescriptors();
    const std::string name = ExecutableName(argc, argv);
    // Skips argv[0] only when there is one, so argc 0 gives an empty list.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine line = ParseCommandLine(args, name, program.options, others);
    for (const std::string& warning : line.warnings)
        std::cerr << name << ": " << xp::Printable(warning, kShownLine) << '\n';
    switch (line.action) {
        case CommandLine::Action::Help:
            std::cout << HelpText(program, name, line.helpOptions);
            return 0;
        case CommandLine::Action::Version:
            std::cout << VersionText(name);
            return 0;
        case CommandLine::Action::Error:
            std::cerr << name << ": " << xp::Printable(line.error, kShownLine) << '\n';
            return 2;
        case CommandLine::Action::WriteSettings:
            return WriteSettingsFile(line, name, program.options);
        case CommandLine::Action::PrintSettingsPaths:
            return PrintSettingsPaths(line, name);
        case CommandLine::Action::Run:
            break;
    }
    std::vector<ProgramInfo> programs;
    try {
        // The program's own options are checked here, so a fault in them ends with status 2 like
        // one in the command line.
        programs = program.make(line.options.programOptions);
    } catch (const std::exception& e) {
        // One line per fault (those after the first name the program
        // themselves), each shown escaped.
        std::string_view faults = e.what();
        std::cerr << name << ": ";
        // Cuts the text at its line breaks, so "a\nb" gives two lines and each is escaped and
        // shortened by itself; without a break the rest is the last line.
        while (!faults.empty()) {
            const std::size_t end = faults.find('\n');
            std::cerr << xp::Printable(faults.substr(0, end), kShownLine) << '\n';
            faults = end == std::string_view::npos ? std::string_view{} : faults.substr(end + 1);
        }
        return 2;
    }
    line.options.promptAtEnd = program.promptAtEnd;
    line.options.settingsFiles = line.settingsFiles;
    return RunPrograms(programs, line.options, name);
}

int ProgramMain(int argc, char** argv, const ProgramInfo& program) {
    const std::string name = ExecutableName(argc, argv);
    // The description makes this call the overload above, with no other programs.
    return ProgramMain(argc, argv, DescribeProgram(name, program));
}

int RunPrograms(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name) {
    // An exception that leaves the run becomes one line and status 1 instead of ending the process
    // through std::terminate.
    try {
        return options.headless ? RunHeadless(programs, options, name) : RunInWindow(programs, options, name);
    } catch (const std::exception& e) {
        std::cerr << name << ": the virtual PC stopped: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace host
