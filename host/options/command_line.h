// The command line every program accepts: the host's options and the
// program's own (host/run/program_description.h), with the settings file under it.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/program_description.h"
#include "host/run/run_options.h"

namespace host {

struct CommandLine {
    enum class Action { Run, Help, Version, WriteSettings, PrintSettingsPaths, Error };
    Action action = Action::Run;
    HostOptions options;
    std::filesystem::path settingsOut;  // --write-config, for Action::WriteSettings; "-": standard output
    std::vector<std::filesystem::path> settingsFiles{};  // the settings files read, in order
    std::string helpOptions;                             // for Action::Help: the options as HelpText shows them
    std::string error;                                   // one line naming the option, for Action::Error
    std::vector<std::string> warnings{};                 // options that are accepted but do nothing
};

// `args` without the program name. With a program name, the settings files
// are read (--config FILE, else the shared one and then the program's own,
// those that exist; the program's own goes over the shared one, with a
// warning that it was merged) and in each the [<program>] section goes over
// [all]; without one, only --config's [all].
// `own`: the program's own options; `others`: every program, whose own
// options a settings file may hold outside this program's section.
CommandLine ParseCommandLine(std::span<const std::string_view> args, std::string_view program = {},
                             std::span<const ProgramOption> own = {}, std::span<const ProgramDescription> others = {});

// The help of a program, under the name it was started by: its own usage,
// paragraph and notes where it gives them, else the host's; `options`, the
// options in their groups, as the parse of --help left them in
// CommandLine::helpOptions.
std::string HelpText(const ProgramDescription& program, std::string_view programName, std::string_view options);
// The notes of every program's help: exit status and programs that wait for a key.
std::string HelpNotes();
std::string VersionText(std::string_view programName);

// --print-config-path: the settings files read, one a line; without any, the
// shared file's path (a note on stderr says it does not exist). 0, or 1.
int PrintSettingsPaths(const CommandLine& line, std::string_view programName);

// --write-config: the options as the program's settings file, written
// through the one output writer. 0, or 1 with a line on stderr.
int WriteSettingsFile(const CommandLine& line, std::string_view programName, std::span<const ProgramOption> own = {});

}  // namespace host
