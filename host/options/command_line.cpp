/*
 * Turns the words of a command line into a CommandLine: what to do, and the options to do it with,
 * or one line of error. Parser registers the option table with CLI11; ParseCommandLine collects
 * the raw values for each table entry, fills the gaps from the settings files and has
 * ApplyGivenOptions convert the merged lists. The lists of CLI11 options, negations and given
 * values run parallel to the table, so one index means the same option in each. The remaining
 * public functions serve the actions that end without a run: help, version, settings paths and
 * writing settings.
 */
#include "host/options/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

#include "host/capture/capture_folder.h"
#include "host/capture/video_file_writer.h"
#include "host/options/option_table.h"
#include "host/options/settings_file.h"
#include "lib/files/input_file.h"
#include "lib/files/output_file.h"
#include "lib/text/ascii.h"
#include "lib/text/printable.h"

#ifndef XP_VERSION
// Used when the build defines no version. It has to be a string literal, because VersionText joins
// it to its neighbours as adjacent literals.
#define XP_VERSION "0.0.0"
#endif

namespace host {
namespace {

// Indexed by the numeric value of a spec's group, so the order here has to follow that enum. Entry
// 0 also heads the options outside the table, such as --config and --help.
constexpr const char* kGroupNames[] = {"Run", "Machine", "Capture", "Window"};

// What --help shows: the usage line and first paragraph, the options in
// their groups, then the notes.
struct HelpPage {
    std::string usage;
    std::string about;
    std::string notes;
};

// The help's options in their groups (HelpText puts the page around them).
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(27); }
    // Returns the groups alone, without CLI11's own usage line and footer, because HelpText adds
    // the page around them. Each pass of the loop takes one newline out of a run of three, so four
    // in a row become three, then two, which is one blank line.
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
        std::string groups = make_groups(app, mode);  // one blank line between groups, not two
        for (std::size_t at; (at = groups.find("\n\n\n")) != std::string::npos;) groups.erase(at, 1);
        return groups;
    }
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, positional);  // "-h,--help"
        // In "-h,--help" the ",-" is at 2, so a space goes in at 3 and gives "-h, --help". A name
        // without a comma stays as it is.
        if (const std::size_t comma = name.find(",-"); comma != std::string::npos) name.insert(comma + 1, " ");
        return name;
    }
};

// The command line's options: the table's, then the settings file's and the questions.
struct Parser {
    // Removes CLI11's built-in help flag so that --help is an ordinary flag that is counted and
    // does not interrupt the parse. Extras are allowed for a similar reason: an unknown word is
    // kept for ParseCommandLine, which answers --help first and words the error itself.
    explicit Parser(std::span<const ProgramOption> own) : specs(OptionTableFor(own)) {
        app.set_help_flag();
        app.allow_extras();
        app.formatter(std::make_shared<HelpFormatter>());
        for (const OptionSpec& spec : specs) {
            const std::string group = kGroupNames[static_cast<int>(spec.group)];
            const std::string& help = spec.help;
            // TakeAll keeps every value of a repeated option. Later steps can then accept several
            // --screenshot values, or see that a single-valued option was given twice, instead of
            // one value quietly replacing the other.
            CLI::Option* option = spec.isFlag() ? app.add_flag(spec.longName())
                                                : app.add_option(spec.longName())
                                                      ->type_name(std::string(spec.valueName))
                                                      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            // One entry is pushed here and one to negations for each spec, null included, which
            // keeps both vectors in step with specs. ParseCommandLine reads all three with one
            // index.
            table.push_back(option->description(help)->group(group));
            // --no-headless: shown in the help's notes, not as an option line each.
            negations.push_back(spec.isFlag() ? app.add_flag("--" + NegatedName(spec))->group("") : nullptr);
        }
        // These options are not in the table, so nothing checks their count for them. TakeAll lets
        // SettingsFiles and ParseCommandLine see a second value and refuse it.
        const auto fileOption = [&](const char* name, const char* text) {
            return app.add_option(name)
                ->description(text)
                ->type_name("FILE")
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->group(kGroupNames[0]);
        };
        config = fileOption("--config", "the settings file to read instead of the default ones");
        writeConfig = fileOption("--write-config",
                                 "write the options given as a settings file (- for\n"
                                 "standard output), and exit");
        printConfigPath = app.add_flag("--print-config-path")
                              ->description("the settings files read, one a line, and exit")
                              ->group(kGroupNames[0]);
        helpFlag = app.add_flag("-h,--help")->description("this text")->group(kGroupNames[0]);
        versionFlag = app.add_flag("--version")->description("the version")->group(kGroupNames[0]);
    }

    std::vector<OptionSpec> specs;  // the program's options, then the host's
    CLI::App app;
    // The pointers here and below belong to app and are valid only as long as this Parser is.
    std::vector<CLI::Option*> table;      // as specs
    std::vector<CLI::Option*> negations;  // as specs: a flag's --no-, else null
    CLI::Option* config = nullptr;
    CLI::Option* writeConfig = nullptr;
    CLI::Option* printConfigPath = nullptr;
    CLI::Option* helpFlag = nullptr;
    CLI::Option* versionFlag = nullptr;
};

// CLI11's message reworded as the table's: "--wav: 1 required FILE missing".
std::string MissingValue(const CLI::ParseError& error, std::span<const OptionSpec> table) {
    // The option's name is what stands before the first colon: "--wav: 1 required FILE missing"
    // gives "--wav", which is looked up as "wav" and becomes "--wav needs a file name". A message
    // without a colon is taken whole, matches no option and falls through to the end.
    const std::string what = error.what();
    const std::string name = what.substr(0, what.find(':'));
    if (name.starts_with("--")) {
        if (const OptionSpec* spec = FindOption(table, std::string_view(name).substr(2))) {
            return name + " needs " + std::string(spec->needs);
        }
        if (name == "--config" || name == "--write-config") return name + " needs a file name";
    }
    std::string line = what;
    // CommandLine::error is a single line, so line breaks in CLI11's own message become spaces.
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

std::string Quoted(std::string_view text) { return "'" + xp::Printable(text) + "'"; }

// The options outside the table, for a "did you mean".
constexpr std::string_view kQuestions[] = {"--config", "--write-config", "--print-config-path", "--help", "--version"};

// The names that are options here, without their dashes.
bool IsOptionName(std::span<const OptionSpec> table, std::string_view name) {
    if (FindOption(table, name) != nullptr || FindNegatedFlag(table, name) != nullptr) return true;
    for (const std::string_view question : kQuestions) {
        if (question.substr(2) == name) return true;
    }
    return false;
}

// An option that takes a value, given as the word before another option
// ("--wav --fullscreen"): the user left the value out. "--wav=--x" says it
// is meant. Empty when there is none, else the line.
std::string ValueThatIsAnOption(std::span<const OptionSpec> table, std::span<const std::string_view> args) {
    // Stops before the last word, which has no successor. Writing the bound as i + 1 also keeps an
    // empty argument list from wrapping around below zero.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string_view word = args[i], next = args[i + 1];
        if (!word.starts_with("--") || word.find('=') != std::string_view::npos || !next.starts_with("--")) continue;
        const std::string_view name = word.substr(2);
        const OptionSpec* spec = FindOption(table, name);
        // A table option takes a value unless it is a flag. Of the names outside the table, only
        // these two do.
        const bool takesValue = spec != nullptr ? !spec->isFlag() : name == "config" || name == "write-config";
        // Cuts "--no-sb=1" to "no-sb": the '=' is at 7, and 7 - 2 leaves five characters. Without
        // an '=' the count is huge and substr stops at the end of the word.
        const std::string_view nextName = next.substr(2, next.find('=') - 2);
        // A next word that starts with dashes but names no option here is left alone, so
        // "--text-dump --not-an-option" still takes it as the file name.
        if (!takesValue || !IsOptionName(table, nextName)) continue;
        return std::string(word) + " needs " + (spec != nullptr ? std::string(spec->needs) : "a file name") + ", and " +
            Quoted(next) + " is an option (write " + std::string(word) + "=" + xp::Printable(next) +
            " for a value of that name)";
    }
    return {};
}

// The settings files to read, in order: --config's alone, else the shared
// file and the program's own, those that exist. Empty on success, else one line.
std::string SettingsFiles(const CLI::Option& config, std::string_view program,
                          std::vector<std::filesystem::path>& files) {
    if (config.count() > 1) return "--config given twice";
    if (config.count() == 1) {
        // The named file is not tested for existence here. Reading it later reports the failure,
        // whereas a default file that does not exist is simply passed over.
        files.push_back(config.results()[0]);
        if (files.back().empty()) return "--config needs a file name";
        return {};
    }
    if (program.empty()) return {};
    for (const std::filesystem::path& path : DefaultSettingsPaths(program)) {
        // With an error code, exists() reports a failed lookup as false and does not throw, so a
        // path that cannot be examined counts as absent.
        std::error_code error;
        if (std::filesystem::exists(path, error)) files.push_back(path);  // none is fine
    }
    return {};
}

// One settings file's sections; empty on success, else one line.
std::string ReadSettingsFile(const std::filesystem::path& path, bool named, std::span<const OptionSpec> table,
                             std::span<const ProgramDescription> others, std::string_view program,
                             SettingsSections& sections) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = xp::ReadInputFile(path);
    } catch (const xp::InputError& e) {
        // The user typed the path only in the --config case, so only then does the message name
        // that option.
        return std::string(named ? "--config: " : "settings file ") + e.what();
    }
    const std::string text(bytes.begin(), bytes.end());
    return ReadSettings(table, others, text, path.string(), program, sections);
}

// The output names that the run would refuse, here where the file and line
// of a value from a settings file are still known.
std::string CheckOutputNames(const HostOptions& options, const GivenOptions& given, std::span<const OptionSpec> table) {
    // Finds where a value came from. The spec's offset in the table is its index in `given`, so
    // both must have the same order and the name must be one the table holds. Command-line values
    // carry an empty `where` and get no prefix.
    const auto where = [&](std::string_view name, std::size_t index) {
        const OptionSpec* spec = FindOption(table, name);
        const std::vector<GivenValue>& values = given[spec - table.data()];
        return index < values.size() && !values[index].where.empty() ? values[index].where + ": " : std::string();
    };
    if (!options.video.empty() && !VideoWriter::KnownExtension(options.video)) {
        return where("video", 0) + "--video: '" + options.video.string() +
            "' is not named .mkv (FFV1 and FLAC), .mp4 (H.264 and AAC), .avi (ZMBV and PCM) or .gif";
    }
    // Screenshot i is matched with given value i, which relies on each value making one
    // screenshot, in order. The bound check in `where` drops the prefix if there are fewer values.
    for (std::size_t i = 0; i < options.screenshots.size(); ++i) {
        const std::filesystem::path& file = options.screenshots[i].file;
        // A path for which WritesDirectly holds is accepted whatever its ending.
        if (!xp::EndsWithIgnoringAsciiCase(file.string(), ".png") && !xp::WritesDirectly(file)) {
            return where("screenshot", i) + "--screenshot: '" + file.string() +
                "' is not named .png (the file would not be what its name says)";
        }
    }
    return {};
}

}  // namespace

// The order of the steps decides which answer wins. A value left out or a CLI11 error comes first,
// then --help, --version, unknown words, flag values and contradictions, --print-config-path, the
// files' contents, the converted options, and --write-config last. So "--help --bogus" shows the
// help, while "--help --wav" is still an error.
CommandLine ParseCommandLine(std::span<const std::string_view> args, std::string_view program,
                             std::span<const ProgramOption> own, std::span<const ProgramDescription> others) {
    CommandLine result;
    const auto fail = [&](std::string message) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(message);
        return result;
    };
    Parser parser(own);
    // Has to look at the raw words: after the parse, "--wav=--x" and "--wav --x" leave the same
    // result, and only the first says that the value is meant.
    if (std::string problem = ValueThatIsAnOption(parser.specs, args); !problem.empty())
        return fail(std::move(problem));
    std::vector<std::string> words(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        parser.app.parse(words);
    } catch (const CLI::ParseError& e) {
        return fail(MissingValue(e, parser.specs));
    }
    if (parser.helpFlag->count() > 0) {
        result.action = CommandLine::Action::Help;
        // The text is made here because the CLI11 app it describes ends with this function.
        result.helpOptions = parser.app.help();
        return result;
    }
    if (parser.versionFlag->count() > 0) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    // Only the first leftover word is reported. For one with a dash, the part from '=' on is cut
    // off, so "--headles=1" is compared with the known names as "--headles".
    if (const std::vector<std::string> extras = parser.app.remaining(); !extras.empty()) {
        const std::string& first = extras.front();
        if (!first.starts_with("-")) return fail("unexpected argument " + Quoted(first) + " (the program takes none)");
        return fail(UnknownOption(parser.specs, first.substr(0, first.find('=')), kQuestions));
    }

    const std::span<const OptionSpec> table = parser.specs;
    GivenOptions commandLine(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (const std::string& value : parser.table[i]->results()) {
            // A flag given as --flag=VALUE has VALUE for its result; plain, "true".
            if (table[i].isFlag() && value != "true") return fail(table[i].longName() + " takes no value");
            // The empty second field marks the value as coming from the command line, not from a
            // settings file.
            commandLine[i].push_back({value, ""});
        }
        // A negation stores "false" under the flag it belongs to. For a flag that is itself named
        // no-adlib the negation is --adlib, so --adlib stores "false" for no-adlib.
        if (parser.negations[i] == nullptr || parser.negations[i]->count() == 0) continue;
        // The flag and its negation together are refused in either order; the last one does not
        // win.
        if (!commandLine[i].empty())
            return fail(table[i].longName() + " and --" + NegatedName(table[i]) + " given together");
        for (const std::string& value : parser.negations[i]->results()) {
            if (value != "true") return fail("--" + NegatedName(table[i]) + " takes no value");
        }
        // Pushed once however often the negation was repeated, unlike the flag itself, which adds
        // a value each time.
        commandLine[i].push_back({"false", ""});
    }
    if (std::string problem = SettingsFiles(*parser.config, program, result.settingsFiles); !problem.empty()) {
        return fail(problem);
    }
    // Comes before any file is read, so the paths can be printed even when a settings file has an
    // error in it. It also wins over --write-config.
    if (parser.printConfigPath->count() > 0) {
        result.action = CommandLine::Action::PrintSettingsPaths;
        return result;
    }
    // Each option from the command line, else from the last file that has it:
    // the program's section, else [all].
    GivenOptions given = commandLine;
    // Goes from the last file to the first, and each file fills only what is still empty. The file
    // therefore counts before the section: with scale 3 in [all] of the program's own file and
    // scale 2 in the program's section of the shared one, the result is 3.
    for (auto file = result.settingsFiles.rbegin(); file != result.settingsFiles.rend(); ++file) {
        SettingsSections settings{GivenOptions(table.size()), GivenOptions(table.size())};
        const bool named = parser.config->count() == 1;
        if (std::string problem = ReadSettingsFile(*file, named, table, others, program, settings); !problem.empty()) {
            return fail(problem);
        }
        bool used = false;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::vector<GivenValue>& values =
                !settings.program[i].empty() ? settings.program[i] : settings.all[i];
            // Set for any value the file holds, even one that the command line has already
            // overridden.
            used = used || !values.empty();
            // The list is taken whole, never joined: one --screenshot on the command line replaces
            // all those of the files.
            if (given[i].empty()) given[i] = values;
        }
        // Only the program's own default file gets this note. The shared file is the usual place,
        // and a --config file is read alone, so nothing lies under it.
        if (!named && file->filename() != kSharedSettingsName && used) {
            result.warnings.push_back("settings of " + file->string() + " merged over " +
                                      (file->parent_path() / kSharedSettingsName).string() +
                                      " (they may move to its [" + std::string(program) + "] section)");
        }
    }
    if (std::string problem = ApplyGivenOptions(table, given, result.options, result.warnings); !problem.empty()) {
        return fail(problem);
    }
    // Needs the converted options for the names and the merged `given` for their origin, so it can
    // only run after both exist.
    if (std::string problem = CheckOutputNames(result.options, given, table); !problem.empty()) return fail(problem);
    // Comes last, so what is written has passed the same checks as a run and includes the values
    // merged from the settings files.
    if (parser.writeConfig->count() > 1) return fail("--write-config given twice");
    if (parser.writeConfig->count() == 1) {
        result.settingsOut = parser.writeConfig->results()[0];
        if (result.settingsOut.empty()) return fail("--write-config needs a file name");
        result.action = CommandLine::Action::WriteSettings;
    }
    return result;
}

// The exit statuses, window keys and file endings below are plain text, not derived from the code
// that acts on them. The video endings also stand in the message of CheckOutputNames, and the two
// lists have to change together.
std::string HelpNotes() {
    const std::vector<std::filesystem::path> paths = DefaultSettingsPaths("PROGRAM");
    // Without a default path to show, the text spells out the variable instead.
    const std::string shared = paths.empty() ? "$XDG_CONFIG_HOME/xmas-presentation/" + std::string(kSharedSettingsName)
                                             : paths.front().string();
    return "Options may also stand in the settings file (--print-config-path)\n"
           "  " +
        shared +
        "\n"
        "keys as the long options without dashes, in [all]\n"
        "or [PROGRAM]; a PROGRAM.ini next to it is read after it and goes over it.\n"
        "The command line goes over the files; --no-FLAG turns a flag off (--adlib\n"
        "and --sb undo --no-adlib and --no-sb). --write-config - shows the layout.\n"
        "\n"
        "Exit status: 2 for a bad or repeated option, or outputs refused before the run\n"
        "(two on one file, a screenshot not named .png, a capture not named .dro, a\n"
        "video not named .mkv, .mp4, .avi or .gif, --to not after --from);\n"
        "1 when an output could not be written or no display is available; else 3 when\n"
        "the program left an interrupt vector changed, 124 when --max-seconds ended\n"
        "the run, 128 + N when signal N ended it (130 SIGINT, 143 SIGTERM, 129\n"
        "SIGHUP, 131 SIGQUIT, 141 SIGPIPE; outputs finished), or the program's exit code.\n"
        "\n"
        "Window keys (never the program's): Ctrl+F5 screenshot; Ctrl+F6 start/stop a\n"
        "WAV; Ctrl+F7 start/stop an FM capture (DRO); Ctrl+F8 (or Ctrl+Alt+F5 where\n"
        "the desktop lets it through) start/stop a video; Alt+Pause or Ctrl+P\n"
        "pause/resume; Alt+Enter fullscreen. Their files go to the capture folder,\n"
        "here " +
        DefaultCaptureFolder().string() +
        " (--capture-dir), each named\n"
        "on the picture and on stderr.\n"
        "\n"
        "Some programs wait for a key: the intro's second scene ends only on Escape,\n"
        "the end screen shows its picture until a key. Headless, give the keys with\n"
        "--keys (e.g. --keys 40:esc) or end the run with --max-seconds; otherwise\n"
        "the run (and its recording) goes on without end.\n";
}

// A program's own usage and paragraph replace the host's, but its notes are added after the
// host's, which are shown in every case. Nothing is put between the paragraph and `options`, so a
// blank line there has to come from the start of `options`.
std::string HelpText(const ProgramDescription& program, std::string_view programName, std::string_view options) {
    HelpPage page;
    page.usage = "Usage: " + std::string(programName) + " " +
        (program.usage.empty() ? std::string("[OPTION]...") : program.usage) + "\n";
    page.about = !program.about.empty() ? program.about
                                        : "Runs the program on a virtual PC: in a window with sound, in real time, or\n"
                                          "headless, as fast as the host allows.\n";
    page.notes = HelpNotes() + program.notes;
    return page.usage + "\n" + page.about + std::string(options) + "\n" + page.notes;
}

std::string VersionText(std::string_view programName) { return std::string(programName) + " " XP_VERSION "\n"; }

// Paths go to standard output and remarks to stderr, so a script that captures the output gets
// paths alone. A file named with --config is printed whether or not it exists.
int PrintSettingsPaths(const CommandLine& line, std::string_view programName) {
    if (!line.settingsFiles.empty()) {
        for (const std::filesystem::path& file : line.settingsFiles) std::cout << file.string() << '\n';
        return 0;
    }
    const std::vector<std::filesystem::path> paths = DefaultSettingsPaths(programName);
    if (paths.empty()) {
        std::cerr << programName << ": no settings file: neither XDG_CONFIG_HOME nor HOME is set\n";
        return 1;
    }
    std::cerr << programName << ": no settings file yet; the shared one would be\n";
    std::cout << paths.front().string() << '\n';
    return 0;
}

// `own` has to be the list given to ParseCommandLine, since the table is built again from it and
// decides which options are written.
int WriteSettingsFile(const CommandLine& line, std::string_view programName, std::span<const ProgramOption> own) {
    try {
        const std::string text = SettingsText(OptionTableFor(own), line.options, programName);
        if (line.settingsOut == "-") {
            // The flush comes before the stream is tested, because a write error may show only
            // when the buffer goes out.
            std::cout << text << std::flush;
            return std::cout ? 0 : 1;
        }
        xp::WriteOutputFile(line.settingsOut, text);
    } catch (const std::exception& e) {
        // Catches failures of making the text as well as of writing the file, so neither leaves
        // this function as an exception.
        std::cerr << programName << ": --write-config: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace host
