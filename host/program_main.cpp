#include "host/program_main.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/front_ends.h"

namespace host {

int ProgramMain(int argc, char** argv, const ProgramInfo& program) {
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "program";
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line = ParseCommandLine(args, name);
    for (const std::string& warning : line.warnings) std::cerr << name << ": " << warning << '\n';
    switch (line.action) {
        case CommandLine::Action::Help:
            std::cout << HelpText(name);
            return 0;
        case CommandLine::Action::Version:
            std::cout << VersionText(name);
            return 0;
        case CommandLine::Action::Error:
            std::cerr << name << ": " << line.error << '\n';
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
    return RunPrograms({program}, line.options, name);
}

int RunPrograms(std::vector<ProgramInfo> programs, const HostOptions& options, std::string_view name) {
    const bool choice = options.watchContent || !options.startAt.empty();
    if (!options.content.empty() || choice) {
        bool taken = false;
        for (ProgramInfo& program : programs) {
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
                std::cerr << name << ": " << e.what() << '\n';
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
        return options.headless ? RunHeadless(programs, options, name) : RunInWindow(programs, options, name);
    } catch (const std::exception& e) {
        std::cerr << name << ": the virtual PC stopped: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace host
