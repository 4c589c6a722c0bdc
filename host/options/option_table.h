// The options of a run, one table for every way they are given: the command
// line, the settings file and the browser page's option lines. The host's own
// options, and before them the program's (host/run/program_description.h).
// Each entry reads its value into HostOptions and writes it back as text.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/run_options.h"

namespace host {

enum class OptionGroup { Run, Machine, Capture, Window };

struct OptionSpec {
    std::string_view name;       // "machine": "--machine" on the command line, "machine =" in a file
    std::string_view valueName;  // "NAME" in the help; empty for a flag
    std::string_view needs;      // "a machine name": what a missing value lacks
    OptionGroup group;
    bool repeatable;   // a value each time (--keys, --screenshot); else one value at most
    std::string help;  // may span lines
    // Reads one value (a flag's is "true" or "false") into the options: empty
    // on success, else one line naming the option.
    std::function<std::string(HostOptions& options, std::string_view value)> set;
    // The values as set() reads them; none when the option is at its default.
    std::function<std::vector<std::string>(const HostOptions& options)> current;

    bool isFlag() const { return valueName.empty(); }
    std::string longName() const { return "--" + std::string(name); }
};

// The host's own options.
std::span<const OptionSpec> HostOptionTable();
// A program's options, then the host's; its values go to HostOptions::programOptions.
std::vector<OptionSpec> OptionTableFor(std::span<const ProgramOption> programOptions);
const OptionSpec* FindOption(std::span<const OptionSpec> table, std::string_view name);

// Every flag may be turned off again: --no-headless for headless, and for a
// flag that is itself a "no-" (no-adlib) the name without it (--adlib).
std::string NegatedName(const OptionSpec& flag);
// The flag whose NegatedName() is `name` ("no-headless"), if no option has that name.
const OptionSpec* FindNegatedFlag(std::span<const OptionSpec> table, std::string_view name);
// "unknown option '--headles' (did you mean '--headless'?)": `word` with its
// dashes; `others`: the options outside the table ("--config", "--help").
std::string UnknownOption(std::span<const OptionSpec> table, std::string_view word,
                          std::span<const std::string_view> others = {});

// A value as given, and where: empty on the command line, "FILE:LINE" in a file.
struct GivenValue {
    std::string text;
    std::string where;
};

// The values given for each option of a table, by index.
using GivenOptions = std::vector<std::vector<GivenValue>>;

// Reads the given values into options (a single-valued option given twice is
// refused), then checks the options together: empty on success, else one line.
// Options that are accepted but do nothing add a warning.
std::string ApplyGivenOptions(std::span<const OptionSpec> table, const GivenOptions& given, HostOptions& options,
                              std::vector<std::string>& warnings);

// The small reader of "--name" and "--name=value" words, for the browser page
// (the command line has its own): empty on success, else one line.
std::string ReadOptionWords(std::span<const OptionSpec> table, std::span<const std::string_view> words,
                            GivenOptions& given);

}  // namespace host
