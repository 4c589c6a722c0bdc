// A program as it declares itself to the host (each program's folder has
// one): its name, its own options and how to make its run from their
// values. The command line, the settings file, --help, --write-config and the
// browser page all learn the program's options from here; the host's own
// options are in host/options/option_table.h.
//
//   host::ProgramDescription{
//       .name = "scroller",
//       .options = {{"content", "NAME|DIR", "a content set name or directory", "the content set to show"}},
//       .make = [](const host::ProgramOptionValues& values) { ... },
//   };
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/program_info.h"

namespace host {

// An option of the program's own, such as the scroller's --content.
struct ProgramOption {
    std::string_view name;       // "content": "--content" on the command line, "content =" in a file
    std::string_view valueName;  // "NAME|DIR" in the help
    std::string_view needs;      // "a content set name or directory": what a missing value lacks
    std::string help;
    // What is wrong with a value, checked as it is read (so that a settings
    // file's line can be named); empty when it will do. None: make() checks.
    std::function<std::string(std::string_view value)> check{};
};

// The values given to the program's own options, by name; an option not
// given is absent.
using ProgramOptionValues = std::map<std::string, std::string, std::less<>>;

struct ProgramDescription {
    // The program's name: its executable's, its settings file section's,
    // the browser page's and the presentation's list's ("intro").
    std::string_view name;
    std::vector<ProgramOption> options{};
    // The programs to run one after another on one machine (most programs are
    // one) for these values. Throws an exception whose what() is one line
    // when a value cannot be used.
    std::function<std::vector<ProgramInfo>(const ProgramOptionValues& values)> make{};
    // DOS writes its prompt as soon as the last program ends (the presentation).
    bool promptAtEnd = false;
    // The help's usage line, first paragraph and notes; empty: the host's own.
    std::string usage{};
    std::string about{};
    std::string notes{};
};

// A program that takes no options of its own.
inline ProgramDescription DescribeProgram(std::string_view name, ProgramInfo program) {
    return {.name = name, .make = [program](const ProgramOptionValues&) { return std::vector<ProgramInfo>{program}; }};
}

}  // namespace host
