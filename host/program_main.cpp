#include "host/program_main.h"

#include <filesystem>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "host/front_ends.h"
#include "host/options.h"

namespace host {

int ProgramMain(int argc, char** argv, const ProgramInfo& program) {
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "program";
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line = ParseCommandLine(args);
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
        case CommandLine::Action::Run:
            break;
    }
    ProgramInfo chosen = program;
    if (!line.options.content.empty()) {
        if (!program.withContent) {
            std::cerr << name << ": --content: this program has no content sets\n";
            return 2;
        }
        try {
            chosen.run = program.withContent(line.options.content);
        } catch (const std::exception& e) {
            std::cerr << name << ": " << e.what() << '\n';
            return 2;
        }
    }
    try {
        return line.options.headless ? RunHeadless(chosen, line.options, name)
                                     : RunInWindow(chosen, line.options, name);
    } catch (const std::exception& e) {
        std::cerr << name << ": the virtual PC stopped: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace host
