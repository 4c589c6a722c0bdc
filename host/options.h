// The command line every program accepts (the programs themselves take no
// options), with the settings file under it.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_options.h"

namespace host {

struct CommandLine {
    enum class Action { Run, Help, Version, WriteSettings, Error };
    Action action = Action::Run;
    HostOptions options;
    std::filesystem::path settingsOut;  // --write-config, for Action::WriteSettings
    std::filesystem::path settingsIn;   // the settings file read (--config or the default); empty: none
    std::string error;  // one line naming the option, for Action::Error
    std::vector<std::string> warnings{};  // options that are accepted but do nothing
};

// `args` without the program name. With a program name, its settings file
// is read (--config FILE, else the default one when it exists) and its
// [<program>] section goes over [all]; without one, only --config's [all].
CommandLine ParseCommandLine(std::span<const std::string_view> args, std::string_view program = {});

// What --help shows: the usage line and first paragraph, the options in
// their groups, then the notes.
struct HelpPage {
    std::string usage;
    std::string about;
    std::string programsHelp;  // the help of --programs; empty: not shown
    std::string notes;
};

std::string HelpText(const HelpPage& page);
// The help of a program run alone.
std::string HelpText(std::string_view programName);
// The notes of every program's help: exit status and programs that wait for a key.
std::string HelpNotes();
std::string VersionText(std::string_view programName);

// --write-config: the options as the program's settings file, written
// through the one output writer. 0, or 1 with a line on stderr.
int WriteSettingsFile(const CommandLine& line, std::string_view programName);

}  // namespace host
