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
    xp::OpenClosedStandardDescriptors();
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "program";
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
    if (!options.content.empty()) {
        bool taken = false;
        for (ProgramInfo& program : programs) {
            if (!program.withContent) continue;
            try {
                program.run = program.withContent(options.content);
            } catch (const std::exception& e) {
                std::cerr << name << ": " << xp::Printable(e.what(), kShownLine) << '\n';
                return 2;
            }
            taken = true;
        }
        if (!taken) {
            std::cerr << name << ": --content: "
                      << (programs.size() == 1 ? "this program has no" : "none of these programs has")
                      << " content sets\n";
            return 2;
        }
    }
    try {
        return options.headless ? RunHeadless(programs, options, name) : RunInWindow(programs, options, name);
    } catch (const std::exception& e) {
        std::cerr << name << ": the virtual PC stopped: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace host
