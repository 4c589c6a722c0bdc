/*
 * Turns the command line and the settings file into one set of host options, and makes the help
 * and version texts. ParseCommandLine builds a Parser from the option table, collects the values
 * from both sources in lists that share the table's index, lets the command line go over the file
 * and hands the result to ApplyGivenOptions. Bad input comes back as a message in the CommandLine,
 * and help and version are answered before the settings file is read. HelpText builds the same
 * Parser, so help and parsing work from one table.
 */
#include "host/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

#include "host/capture_folder.h"
#include "host/option_table.h"
#include "host/settings_file.h"
#include "lib/files/input_file.h"
#include "lib/files/output_file.h"
#include "lib/text/printable.h"

#ifndef XP_VERSION
// Used when the build defines no version. It has to be a string literal, since VersionText joins
// it to its neighbours at compile time.
#define XP_VERSION "0.0.0"
#endif

namespace host {
namespace {

// Indexed by the value of OptionSpec's group, so the order here must follow that enumeration. The
// options added outside the table use the first entry.
constexpr const char* kGroupNames[] = {"Run", "Machine", "Capture", "Window"};

// The help in the usual order: usage, what the program does, the options, notes.
class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(const HelpPage& page) : page_(page) { column_width(27); }
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
        std::string groups = make_groups(app, mode);  // one blank line between groups, not two
        // Takes one line break out of a run of three until none is left, so a run of four needs
        // two passes and ends as two.
        for (std::size_t at; (at = groups.find("\n\n\n")) != std::string::npos;) groups.erase(at, 1);
        return page_.usage + "\n" + page_.about + groups + "\n" + page_.notes;
    }
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, positional);  // "-h,--help"
        // "-h,--help" becomes "-h, --help"; a name without a short form has no ",-" and stays as
        // it is.
        if (const std::size_t comma = name.find(",-"); comma != std::string::npos) name.insert(comma + 1, " ");
        return name;
    }

private:
    // A copy, so the formatter does not depend on how long the caller's page lives.
    HelpPage page_;
};

// The command line's options: the table's, then the settings file's and the questions.
struct Parser {
    explicit Parser(const HelpPage& page) {
        // Removes CLI11's built-in help flag, which would end the parse with an exception. The
        // -h,--help added below is an ordinary flag that ParseCommandLine looks at itself.
        app.set_help_flag();
        // Words CLI11 does not know are kept in remaining() instead of thrown, so ParseCommandLine
        // can word the message.
        app.allow_extras();
        app.formatter(std::make_shared<HelpFormatter>(page));
        for (const OptionSpec& spec : HostOptionTable()) {
            std::string group = kGroupNames[static_cast<int>(spec.group)];
            // CLI11 leaves an option with an empty group out of the help. "programs" is therefore
            // still parsed when the page has no text for it, but not listed.
            if (spec.name == "programs") group = page.programsHelp.empty() ? "" : group;
            const std::string& help = spec.name == "programs" ? page.programsHelp : spec.help;
            // TakeAll keeps every value of a repeated option, so a repetition reaches the code
            // after the parse instead of being settled by CLI11.
            CLI::Option* option = spec.isFlag() ? app.add_flag(spec.longName())
                                                : app.add_option(spec.longName())
                                                      ->type_name(std::string(spec.valueName))
                                                      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            // Pushed in the table's order: ParseCommandLine pairs table[i] here with
            // HostOptionTable()[i].
            table.push_back(option->description(help)->group(group));
        }
        const auto fileOption = [&](const char* name, const char* text) {
            return app.add_option(name)
                ->description(text)
                ->type_name("FILE")
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->group(kGroupNames[0]);
        };
        config = fileOption("--config", "the settings file to read instead of the default one");
        writeConfig = fileOption("--write-config", "write the options given as a settings file, and exit");
        helpFlag = app.add_flag("-h,--help")->description("this text")->group(kGroupNames[0]);
        versionFlag = app.add_flag("--version")->description("the version")->group(kGroupNames[0]);
    }

    CLI::App app;
    std::vector<CLI::Option*> table;  // as HostOptionTable()
    CLI::Option* config = nullptr;
    CLI::Option* writeConfig = nullptr;
    CLI::Option* helpFlag = nullptr;
    CLI::Option* versionFlag = nullptr;
};

// CLI11's message reworded as the table's: "--wav: 1 required FILE missing".
std::string MissingValue(const CLI::ParseError& error) {
    const std::string what = error.what();
    // The name is what stands before the first colon, "--wav" in the example. Without a colon it
    // is the whole message, which then matches no option and is passed on below.
    const std::string name = what.substr(0, what.find(':'));
    if (name.starts_with("--")) {
        if (const OptionSpec* spec = FindHostOption(std::string_view(name).substr(2))) {
            return name + " needs " + std::string(spec->needs);
        }
        if (name == "--config" || name == "--write-config") return name + " needs a file name";
    }
    std::string line = what;
    // Keeps the message on one line, as the caller prints it after the program's name.
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

std::string Quoted(std::string_view text) { return "'" + xp::Printable(text) + "'"; }

// The names that are options here, without their dashes.
bool IsOptionName(std::string_view name) {
    return FindHostOption(name) != nullptr || name == "config" || name == "write-config" || name == "help" ||
           name == "version";
}

// An option that takes a value, given as the word before another option
// ("--wav --fullscreen"): the user left the value out. "--wav=--x" says it
// is meant. Empty when there is none, else the line.
std::string ValueThatIsAnOption(std::span<const std::string_view> args) {
    // Stops before the last word, which has no word after it to be mistaken for a value. An empty
    // list is fine, since i + 1 is compared and nothing is subtracted.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string_view word = args[i], next = args[i + 1];
        // A word with '=' carries its own value, and a next word without "--" can be an ordinary
        // value; neither is a case for this check.
        if (!word.starts_with("--") || word.find('=') != std::string_view::npos || !next.starts_with("--")) continue;
        const std::string_view name = word.substr(2);
        const OptionSpec* spec = FindHostOption(name);
        const bool takesValue = spec != nullptr ? !spec->isFlag() : name == "config" || name == "write-config";
        // For "--wav=x" the '=' is at 5, so 3 characters from position 2 give "wav". Without '='
        // the count is npos - 2, still far past the end, and substr takes the rest.
        const std::string_view nextName = next.substr(2, next.find('=') - 2);
        // The next word must name a known option; any other word with dashes is left to the
        // parser.
        if (!takesValue || !IsOptionName(nextName)) continue;
        return std::string(word) + " needs " + (spec != nullptr ? std::string(spec->needs) : "a file name") + ", and " +
               Quoted(next) + " is an option (write " + std::string(word) + "=" + xp::Printable(next) +
               " for a value of that name)";
    }
    return {};
}

// The settings file's sections; empty on success, else one line.
std::string ReadSettingsFile(const CLI::Option& config, std::string_view program, SettingsSections& sections,
                             std::filesystem::path& path) {
    if (config.count() > 1) return "--config given twice";
    // A file named with --config must be readable, while the default file may be missing.
    if (config.count() == 1) {
        path = config.results()[0];
        if (path.empty()) return "--config needs a file name";
    } else {
        // Without a program name there is no default file to look for, and the sections stay
        // empty.
        if (program.empty()) return {};
        path = DefaultSettingsPath(program);
        std::error_code error;
        if (path.empty() || !std::filesystem::exists(path, error)) {
            // ParseCommandLine passes its settingsIn as `path`, so an empty one there means that
            // no settings file was read.
            path.clear();
            return {};  // none is fine
        }
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = xp::ReadInputFile(path);
    } catch (const xp::InputError& e) {
        // The prefix tells the user whether the file was one they named or the default one.
        return std::string(config.count() == 1 ? "--config: " : "settings file ") + e.what();
    }
    const std::string text(bytes.begin(), bytes.end());
    return ReadSettings(text, path.string(), program, sections);
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args, std::string_view program) {
    CommandLine result;
    // Returns a copy of `result` with the error set; what was filled in before, such as settingsIn
    // and the warnings, goes with it.
    const auto fail = [&](std::string message) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(message);
        return result;
    };
    // Has to look at the raw words before CLI11 does, since after the parse a value taken by
    // mistake looks like any other.
    if (std::string problem = ValueThatIsAnOption(args); !problem.empty()) return fail(std::move(problem));
    // The page is empty because no help is printed from this parser; HelpText builds its own.
    Parser parser(HelpPage{});
    std::vector<std::string> words(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        parser.app.parse(words);
    } catch (const CLI::ParseError& e) {
        return fail(MissingValue(e));
    }
    // Help, then version, are looked at before the unknown words, so "--help extra" still prints
    // the help. A missing value has already failed above.
    if (parser.helpFlag->count() > 0) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (parser.versionFlag->count() > 0) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    if (const std::vector<std::string> extras = parser.app.remaining(); !extras.empty()) {
        const std::string& first = extras.front();
        // Only the first unknown word is reported. For an option the part from '=' on is dropped,
        // so "--foo=3" is named as '--foo'.
        if (!first.starts_with("-")) return fail("unexpected argument " + Quoted(first) + " (the program takes none)");
        return fail("unknown option " + Quoted(first.substr(0, first.find('='))));
    }

    const std::span<const OptionSpec> table = HostOptionTable();
    GivenOptions commandLine(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (const std::string& value : parser.table[i]->results()) {
            // A flag given as --flag=VALUE has VALUE for its result; plain, "true".
            if (table[i].isFlag() && value != "true") return fail(table[i].longName() + " takes no value");
            commandLine[i].push_back({value, ""});
        }
    }
    // One empty list per option in both sections, so the merge below can index them even when no
    // file was read.
    SettingsSections settings{GivenOptions(table.size()), GivenOptions(table.size())};
    if (std::string problem = ReadSettingsFile(*parser.config, program, settings, result.settingsIn);
        !problem.empty()) {
        return fail(problem);
    }
    // Each option from the command line, else the program's section, else [all].
    GivenOptions given(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The first source with a value gives the whole list; lists are not joined. With "--wav a"
        // on the command line and wav = b in the file, b is not used, and the two do not count as
        // a repetition.
        given[i] = !commandLine[i].empty() ? commandLine[i] : !settings.program[i].empty() ? settings.program[i] : settings.all[i];
    }
    if (std::string problem = ApplyGivenOptions(given, result.options, result.warnings); !problem.empty()) {
        return fail(problem);
    }
    // Comes after ApplyGivenOptions, so options it refuses are reported and no settings file is
    // written from them.
    if (parser.writeConfig->count() > 1) return fail("--write-config given twice");
    if (parser.writeConfig->count() == 1) {
        result.settingsOut = parser.writeConfig->results()[0];
        if (result.settingsOut.empty()) return fail("--write-config needs a file name");
        result.action = CommandLine::Action::WriteSettings;
    }
    return result;
}

std::string HelpText(const HelpPage& page) {
    // This parser reads no arguments; it is built for its option list and formatter.
    Parser parser(page);
    return parser.app.help();
}

std::string HelpNotes() {
    // Built at each call, not kept as a constant, because the capture folder shown in it comes
    // from the environment.
    return "Options may also stand in a settings file, by default\n"
           "$XDG_CONFIG_HOME/xmas-presentation/PROGRAM.ini (~/.config without it): keys as\n"
           "the long options without dashes, in [all] or [PROGRAM]; the command line\n"
           "goes over the file. --write-config shows the layout.\n"
           "\n"
           "Exit status: 2 for a bad or repeated option, or outputs refused before the run\n"
           "(two on one file, a screenshot not named .png, a capture not named .dro, a\n"
           "video not named .mkv or .mp4, --to not after --from);\n"
           "1 when an output could not be written or no display is available; else 3 when\n"
           "the program left an interrupt vector changed, 124 when --max-seconds ended\n"
           "the run, 128 + N when signal N ended it (130 SIGINT, 143 SIGTERM, 129\n"
           "SIGHUP, 131 SIGQUIT, 141 SIGPIPE; outputs finished), or the program's exit code.\n"
           "\n"
           "Window keys (never the program's): Ctrl+F5 screenshot; Ctrl+F6 start/stop a\n"
           "WAV; Ctrl+F7 start/stop an FM capture (DRO); Ctrl+F8 (or Ctrl+Alt+F5 where\n"
           "the desktop lets it through) start/stop a video; Alt+Pause or Ctrl+P\n"
           "pause/resume; Alt+Enter fullscreen. Their files go to the capture folder,\n"
           "here " + DefaultCaptureFolder().string() + " (--capture-dir), each named\n"
           "on the picture and on stderr.\n"
           "\n"
           "Some programs wait for a key: the intro's second scene ends only on Escape,\n"
           "the end screen shows its picture until a key. Headless, give the keys with\n"
           "--keys (e.g. --keys 40:esc) or end the run with --max-seconds; otherwise\n"
           "the run (and its recording) goes on without end.\n";
}

std::string HelpText(std::string_view programName) {
    HelpPage page;
    page.usage = "Usage: " + std::string(programName) + " [OPTION]...\n";
    page.about =
        "Runs the program on a virtual PC: in a window with sound, in real time, or\n"
        "headless, as fast as the host allows.\n";
    page.notes = HelpNotes();
    return HelpText(page);
}

std::string VersionText(std::string_view programName) {
    return std::string(programName) + " " XP_VERSION "\n";
}

int WriteSettingsFile(const CommandLine& line, std::string_view programName) {
    try {
        // The options are the merged ones, so the new file also holds what came from the settings
        // file that was read, not just the words on the command line.
        xp::WriteOutputFile(line.settingsOut, SettingsText(line.options, programName));
    } catch (const std::exception& e) {
        // A failed write gives status 1, apart from the 2 that ProgramMain returns for a bad
        // command line.
        std::cerr << programName << ": --write-config: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace host
