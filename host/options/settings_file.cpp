/*
 * Reads INI text into given values and writes options back as such text; the quoting on one side
 * matches the unquoting on the other. Reading goes line by line: a section line picks where the
 * following keys go, and each value is stored at its option's index in the table, the shape
 * ApplyGivenOptions takes. Flag words are checked here, while other values stay text for the
 * option's set(). No file is opened here: callers bring the text, and the default paths are only
 * names.
 */
#include "host/options/settings_file.h"

#include <cstdlib>
#include <stdexcept>

#include "lib/text/ascii.h"
#include "lib/text/did_you_mean.h"
#include "lib/text/printable.h"

namespace host {
namespace {

// '\r' counts as space so that files with CRLF line ends read like others; '\n' is absent because
// lines are cut before they are trimmed.
constexpr std::string_view kSpace = " \t\r";
constexpr std::size_t kShownPath = 240;

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    // Some other character exists at this point, so find_last_not_of cannot fail. For "  ab ",
    // first is 2 and last is 3, a length of 2.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// A flag's value as set() takes it, or nothing for a word that is neither.
const char* FlagWord(std::string_view value) {
    // Words must match exactly, so "True" is neither.
    for (const std::string_view yes : {"true", "yes", "on", "1"}) {
        if (value == yes) return "true";
    }
    for (const std::string_view no : {"false", "no", "off", "0"}) {
        if (value == no) return "false";
    }
    return nullptr;
}

std::string Written(const std::string& value) {
    // The empty test comes first because front() and back() need a character. Quotes are added
    // where reading back would lose something: ReadSettings strips outer spaces and then one pair
    // of quotes, so a value that has its own quotes, "a", is written ""a"" and comes back whole.
    const bool quoted = value.empty() || value.front() == '"' || kSpace.find(value.front()) != std::string::npos ||
        kSpace.find(value.back()) != std::string::npos;
    return quoted ? '"' + value + '"' : value;
}

bool IsOptionOfAny(std::span<const ProgramDescription> programs, std::string_view key) {
    for (const ProgramDescription& program : programs) {
        for (const ProgramOption& option : program.options) {
            if (option.name == key) return true;
        }
    }
    return false;
}

// Where a [section] is no program's: what is wrong, else empty.
std::string UnknownSection(std::string_view name, std::string_view program,
                           std::span<const ProgramDescription> others) {
    if (others.empty()) return {};  // the programs are not known here
    std::vector<std::string_view> known = {"all"};
    if (!program.empty()) known.push_back(program);
    for (const ProgramDescription& other : others) {
        if (other.name != program) known.push_back(other.name);
    }
    for (const std::string_view section : known) {
        if (xp::EqualIgnoringAsciiCase(section, name)) return {};
    }
    return "unknown section [" + xp::Printable(name) + "]" + xp::DidYouMean(name, known) + "; the sections are " +
        xp::NameList(known);
}

// "unknown key 'machin' (did you mean 'machine'?)".
std::string UnknownKey(std::string_view key, std::span<const OptionSpec> table) {
    std::vector<std::string_view> names;
    for (const OptionSpec& spec : table) names.push_back(spec.name);
    return "unknown key '" + xp::Printable(key) + "'" + xp::DidYouMean(key, names);
}

}  // namespace

std::string ReadSettings(std::span<const OptionSpec> table, std::span<const ProgramDescription> others,
                         std::string_view text, const std::string& fileName, std::string_view program,
                         SettingsSections& sections) {
    // Both lists get one slot for each option, even for an empty text, so indexing by table
    // position holds below.
    sections.all.assign(table.size(), {});
    sections.program.assign(table.size(), {});
    GivenOptions* section = &sections.all;  // keys before any section are everyone's
    std::string sectionName = "all";
    // Skipped lines count as well, so the number is the line's place in the file, from 1.
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::string where = xp::Printable(fileName, kShownPath) + ":" + std::to_string(number);
        // A comment mark counts only at the start of a line: "machine = 8088 # old" has the value
        // "8088 # old".
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // A lone "[" fails here too, so the line has at least two characters when size() - 2
            // is taken below.
            if (line.back() != ']') return where + ": " + xp::Printable(line) + " is not a [section]";
            sectionName = Trimmed(line.substr(1, line.size() - 2));
            if (std::string problem = UnknownSection(sectionName, program, others); !problem.empty()) {
                return where + ": " + problem;
            }
            // Other programs' sections are read too, so that a wrong key is found wherever it is.
            section = xp::EqualIgnoringAsciiCase(sectionName, "all") ? &sections.all
                : xp::EqualIgnoringAsciiCase(sectionName, program)   ? &sections.program
                                                                     : nullptr;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return where + ": '" + xp::Printable(line) + "' is not KEY = VALUE";
        const std::string_view key = Trimmed(line.substr(0, eq));
        std::string_view value = Trimmed(line.substr(eq + 1));
        // Done after trimming, so spaces inside the quotes stay. The size test keeps a lone quote
        // from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        const OptionSpec* spec = FindOption(table, key);
        // Such a key passes with its value unchecked; in the program's own section it falls to the
        // error below.
        if (spec == nullptr && section != &sections.program && IsOptionOfAny(others, key)) continue;
        if (spec == nullptr) return where + ": " + UnknownKey(key, table);
        std::string given(value);
        // Comes before the test for a null section, so a wrong flag word is reported in another
        // program's section too.
        if (spec->isFlag()) {
            const char* flag = FlagWord(value);
            if (flag == nullptr)
                return where + ": " + std::string(key) + ": '" + xp::Printable(given) + "' is neither true nor false";
            given = flag;
        }
        if (section == nullptr) continue;
        // FindOption's pointer is into `table`, so the difference is the option's index, the same
        // in both lists.
        std::vector<GivenValue>& values = (*section)[spec - table.data()];
        // Duplicates count within one section, even if its heading comes twice; a key in both
        // [all] and [intro] is no error.
        if (!spec->repeatable && !values.empty()) {
            return where + ": " + std::string(key) + " given twice in [" + xp::Printable(sectionName) + "]";
        }
        values.push_back({given, where});
    }
    return {};
}

std::string SettingsText(std::span<const OptionSpec> table, const HostOptions& options, std::string_view program) {
    // Indexed by the value of OptionGroup, so the order must stay that of the enum.
    static constexpr const char* kGroupNames[] = {"Run", "Machine", "Capture", "Window"};
    const std::string section = program.empty() ? "all" : std::string(program);
    std::string text =
        "# Settings of the host options: the keys are the long options without\n"
        "# their dashes. [" +
        section +
        "] goes over [all]; the command line goes\n"
        "# over both. Options at their default are commented out.\n"
        "[" +
        section + "]\n";
    // No group has this value, so the first option gets a heading. Later headings come wherever
    // the group differs from the entry before, so a group split up in the table would get its
    // heading again.
    int group = -1;
    for (const OptionSpec& spec : table) {
        const std::vector<std::string> values = spec.current(options);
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
        if (values.empty())
            text += "# " + std::string(spec.name) + " = " + std::string(spec.isFlag() ? "true" : spec.valueName) + "\n";
        for (const std::string& value : values) {
            // Quotes would not help here: ReadSettings cuts the text at '\n' before it looks for
            // them.
            if (value.find_first_of("\n\r") != std::string::npos) {
                throw std::runtime_error(spec.longName() +
                                         ": a value with a line break cannot stand in a settings file");
            }
            text += std::string(spec.name) + " = " + Written(value) + "\n";
        }
    }
    return text;
}

std::vector<std::filesystem::path> DefaultSettingsPaths(std::string_view program) {
    std::filesystem::path base;
    // An empty variable counts as unset: xdg[0] is then '\0' and not '/', and HOME is tested for
    // the same, since an empty HOME would give the relative path ".config".
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    const std::filesystem::path folder = base / "xmas-presentation";
    return {folder / kSharedSettingsName, folder / (std::string(program) + ".ini")};
}

}  // namespace host
