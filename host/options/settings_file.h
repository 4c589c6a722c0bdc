// The settings file: the options of a run as INI keys ("machine = 8088", the long
// option without its dashes), in a shared [all] section and a section for
// each program ([intro]); the program's own section goes over [all].
//
//   # comments start with '#' or ';'
//   [all]
//   machine = 486dx2-66
//   [intro]
//   keys = 40:esc
//   headless = true
//
// A flag takes true or false; an option that may be repeated (keys,
// screenshot) may stand on several lines; a value may be put in double
// quotes to keep spaces at its ends.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/option_table.h"

namespace host {

struct SettingsSections {
    GivenOptions all;
    GivenOptions program;  // [<program>]
};

// Reads a settings file's text for the options of `table`; `fileName` is for
// the places in values and messages. A key of another program's own options
// (`others`) is passed over outside the program's section. Section names are
// taken in any case ([Intro] is [intro]); one that is no program's (with
// `others` given) is refused. Empty on success, else one line: "FILE:LINE:
// what is wrong".
std::string ReadSettings(std::span<const OptionSpec> table, std::span<const ProgramDescription> others,
                         std::string_view text, const std::string& fileName, std::string_view program,
                         SettingsSections& sections);

// The options of a program as a settings file of its section, every option
// with its help as a comment, those at their default commented out. Throws
// std::runtime_error for a value no settings file can hold (a line break).
std::string SettingsText(std::span<const OptionSpec> table, const HostOptions& options, std::string_view program);

// The settings files a program reads when they exist: the shared
// $XDG_CONFIG_HOME/xmas-presentation/xmas-presentation.ini, then the
// program's own <program>.ini next to it (read after it, going over it), with
// ~/.config when XDG_CONFIG_HOME is unset or not absolute; none without either.
constexpr std::string_view kSharedSettingsName = "xmas-presentation.ini";
std::vector<std::filesystem::path> DefaultSettingsPaths(std::string_view program);

}  // namespace host
