/*
 * Turns INI text into lists of option values and options back into INI text. ReadSettings walks
 * the text once, files each value under [all] or the running program's section at its option's
 * place in HostOptionTable(), and stops at the first mistake with a message naming file and line.
 * SettingsText goes through the same table in the other direction, and its quoting undoes exactly
 * what the reader strips. DefaultSettingsPath names where a program's file would be without
 * looking whether it is there.
 */
#include "host/settings_file.h"

#include <cstdlib>
#include <stdexcept>

#include "lib/text/printable.h"

namespace host {
namespace {

// No '\n', since lines are cut there first; '\r' is in the set so that files with CRLF line ends
// read the same.
constexpr std::string_view kSpace = " \t\r";
constexpr std::size_t kShownPath = 240;

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// A flag's value as set() takes it, or nothing for a word that is neither.
const char* FlagWord(std::string_view value) {
    for (const std::string_view yes : {"true", "yes", "on", "1"}) {
        if (value == yes) return "true";
    }
    for (const std::string_view no : {"false", "no", "off", "0"}) {
        if (value == no) return "false";
    }
    return nullptr;
}

// The reader trims blanks and then strips one outer pair of quotes, so a value that begins or ends
// with a blank, or begins with a quote, needs a pair of its own. Quotes inside need no escape: "a"
// with its quotes is written ""a"" and loses just the outer pair.
std::string Written(const std::string& value) {
    const bool quoted = value.empty() || value.front() == '"' || kSpace.find(value.front()) != std::string::npos ||
                        kSpace.find(value.back()) != std::string::npos;
    return quoted ? '"' + value + '"' : value;
}

}  // namespace

std::string ReadSettings(std::string_view text, const std::string& fileName, std::string_view program,
                         SettingsSections& sections) {
    const std::span<const OptionSpec> table = HostOptionTable();
    // One list per option, in table order; whatever the caller had there is dropped. After an
    // error the lists hold what was read up to that line.
    sections.all.assign(table.size(), {});
    sections.program.assign(table.size(), {});
    GivenOptions* section = &sections.all;  // keys before any section are everyone's
    std::string sectionName = "all";
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::string where = xp::Printable(fileName, kShownPath) + ":" + std::to_string(number);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A lone "[" fails here too, so the substr below has at least two characters to take
            // off.
            if (line.back() != ']') return where + ": " + xp::Printable(line) + " is not a [section]";
            sectionName = Trimmed(line.substr(1, line.size() - 2));
            // Other programs' sections are read too, so that a wrong key is found wherever it is.
            section = sectionName == "all" ? &sections.all : sectionName == program ? &sections.program : nullptr;
            continue;
        }
        // The first '=' divides, so a value may itself contain more of them.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return where + ": '" + xp::Printable(line) + "' is not KEY = VALUE";
        const std::string_view key = Trimmed(line.substr(0, eq));
        std::string_view value = Trimmed(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        const OptionSpec* spec = FindHostOption(key);
        if (spec == nullptr) return where + ": unknown key '" + xp::Printable(key) + "'";
        std::string given(value);
        if (spec->isFlag()) {
            const char* flag = FlagWord(value);
            if (flag == nullptr) return where + ": " + std::string(key) + ": '" + xp::Printable(given) + "' is neither true nor false";
            given = flag;
        }
        // The key and the flag word are checked by now, but another program's values are neither
        // stored nor counted as duplicates.
        if (section == nullptr) continue;
        // The pointer's distance from the table's start is the index, so spec must point into this
        // same table.
        std::vector<GivenValue>& values = (*section)[spec - table.data()];
        if (!spec->repeatable && !values.empty()) {
            return where + ": " + std::string(key) + " given twice in [" + xp::Printable(sectionName) + "]";
        }
        // The place goes along with the value, so that a later refusal of the value can still name
        // its line.
        values.push_back({given, where});
    }
    return {};
}

std::string SettingsText(const HostOptions& options, std::string_view program) {
    // Indexed by the number of OptionSpec::group, so the order here must follow that enumeration.
    static constexpr const char* kGroupNames[] = {"Run", "Machine", "Capture", "Window"};
    const std::string section = program.empty() ? "all" : std::string(program);
    std::string text =
        "# Settings of the host options: the keys are the long options without\n"
        "# their dashes. [" + section + "] goes over [all]; the command line goes\n"
        "# over both. Options at their default are commented out.\n"
        "[" + section + "]\n";
    int group = -1;
    for (const OptionSpec& spec : HostOptionTable()) {
        const std::vector<std::string> values = spec.current(options);
        if (spec.name == "programs" && values.empty()) continue;  // the presentation's alone
        if (static_cast<int>(spec.group) != group) {
            group = static_cast<int>(spec.group);
            text += "\n# --- " + std::string(kGroupNames[group]) + "\n";
        }
        text += "\n";
        std::string_view help = spec.help;
        while (!help.empty()) {
            const std::size_t end = help.find('\n');
            text += "# " + std::string(Trimmed(help.substr(0, end))) + "\n";
            help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
        }
        // An option without a current value still appears, as a sample line to uncomment: "#
        // headless = true" for a flag, the value's placeholder name for the others.
        if (values.empty()) text += "# " + std::string(spec.name) + " = " + std::string(spec.isFlag() ? "true" : spec.valueName) + "\n";
        for (const std::string& value : values) {
            if (value.find_first_of("\n\r") != std::string::npos) {
                throw std::runtime_error(spec.longName() + ": a value with a line break cannot stand in a settings file");
            }
            text += std::string(spec.name) + " = " + Written(value) + "\n";
        }
    }
    return text;
}

std::filesystem::path DefaultSettingsPath(std::string_view program) {
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME counts as unset, and HOME is tried next; with neither, the path
    // is empty.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    return base / "xmas-presentation" / (std::string(program) + ".ini");
}

}  // namespace host
