#include "host/main/program_main.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/run/headless.h"
#include "host/window/window.h"

namespace host {
namespace {

std::string ExecutableName(int argc, char** argv) {
    return argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "program";
}

}  // namespace

int ProgramMain(int argc, char** argv, const ProgramDescription& program, std::span<const ProgramDescription> others) {
    const std::string name = ExecutableName(argc, argv);
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine line = ParseCommandLine(args, name, program.options, others);
    for (const std::string& warning : line.warnings) std::cerr << name << ": " << warning << '\n';
    switch (line.action) {
        case CommandLine::Action::Help:
            std::cout << HelpText(program, name);
            return 0;
        case CommandLine::Action::Version:
            std::cout << VersionText(name);
            return 0;
        case CommandLine::Action::Error:
            std::cerr << name << ": " << line.error << '\n';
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
        programs = program.make(line.options.programOptions);
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << '\n';
        return 2;
    }
    line.options.promptAtEnd = program.promptAtEnd;
    return RunPrograms(programs, line.options, name);
}

int ProgramMain(int argc, char** argv, const ProgramInfo& program) {
    const std::string name = ExecutableName(argc, argv);
    return ProgramMain(argc, argv, DescribeProgram(name, program));
}

int RunPrograms(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name) {
    try {
        return options.headless ? RunHeadless(programs, options, name) : RunInWindow(programs, options, name);
    } catch (const std::exception& e) {
        std::cerr << name << ": the virtual PC stopped: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace host
