// The settings file under the command line: its sections, its mistakes named
// by file and line, --write-config read back, and where it is looked for.
#include "host/options/settings_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/options/command_line.h"
#include "host/testing/run_program.h"
#include "host/testing/test_programs.h"
#include "lib/testing/scratch_directory.h"

namespace host {
namespace {
namespace fs = std::filesystem;

// An environment variable set for the test and put back after it.
class ScopedVariable {
public:
    // Takes the new value as an optional, so a test can ask for the variable to be absent as well
    // as for a text.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old text is copied before Set runs, because a later setenv or unsetenv may change or
        // free what getenv points at. Without an old value old_ stays empty, so the destructor
        // removes the variable again instead of leaving it set to nothing.
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    // Objects for the same variable may be nested: they end in reverse order, so the inner one
    // gives back the outer one's value and the outer one the value from before the test.
    ~ScopedVariable() { Set(old_); }
    // A copy would put the old value back a second time, perhaps while another scope still counts
    // on the changed one.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // An empty optional removes the variable, which a reader can tell from a variable set to an
    // empty text. The last argument of setenv, 1, lets it replace a value that is already there.
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The common ground of the tests: Write puts settings files into a scratch directory, and Parse
// reads the command line with one fixed option list and one fixed list of programs. gtest makes a
// new fixture object for each test, so files written by one test are not seen by the next.
class SettingsFileTest : public ::testing::Test {
protected:
    // Takes a name that may have folders in it, such as "xmas-presentation/bands.ini", and makes
    // those first. Returns the full path as text, ready to be a command line word or the start of
    // an expected message.
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement. Opening it also empties an older file of that name, which lets a test write
        // the same name again.
        std::ofstream(path) << text;
        return path.string();
    }
    // A file that cannot be opened reads as an empty text, so the failure shows up in the caller's
    // check of the contents.
    static std::string Read(const std::string& path) {
        std::ostringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }
    // "bands" has an option of its own, --content; another program has --level.
    static const std::vector<ProgramOption>& Own() {
        // Static, because callers get a reference that must stay valid after the call.
        static const std::vector<ProgramOption> own{{"content", "NAME|DIR", "a content set", "the set"}};
        return own;
    }
    static std::span<const ProgramDescription> Programs() {
        // Static for the same reason: the span returned only points at this array.
        static const ProgramDescription programs[] = {
            {.name = "bands", .options = Own()},
            {.name = "other", .options = {{"level", "N", "a level", "the level"}}},
        };
        return programs;
    }
    // Own() is passed whatever the program name is, so --content is known as an own option in
    // every call, even for "other" or a name that is not in Programs(). The words are views, and
    // the strings behind them must live until the call returns.
    static CommandLine Parse(std::vector<std::string_view> args, std::string_view program = "bands") {
        return ParseCommandLine(args, program, Own(), Programs());
    }
    xp::testing::ScratchDirectory dir_{"xp_settings"};
};

// The same keys stand at several levels so that each check has one clear winner. For "bands" the
// machine is 8088 before the first section, then 486dx2-66 from [bands]; wav is all.wav from
// [all], then cli.wav from the command line. What stands under [other] must leave no trace.
TEST_F(SettingsFileTest, CommandLineGoesOverTheProgramsSectionWhichGoesOverAll) {
    const std::string file = Write("s.ini",
                                   "# shared\n"
                                   "machine = 8088\n"
                                   "[all]\n"
                                   "wav = all.wav\n"
                                   "no-sb = yes\n"
                                   "keys = 1:a\n"
                                   "keys = 2:b\n"
                                   "level = 2\n"
                                   "[bands]\n"
                                   "machine = 486dx2-66\n"
                                   "no-sb = false\n"
                                   "content = set\n"
                                   "[other]\n"
                                   "scale = 4\n"
                                   "level = 4\n");
    {
        const CommandLine c = Parse({"--config", file, "--wav=cli.wav"});
        // ASSERT and not EXPECT, since the checks below follow the machine pointer and mean
        // something only after a parse that succeeded.
        ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
        EXPECT_EQ(c.options.machine->name, "486dx2-66");
        EXPECT_EQ(c.options.wav, "cli.wav");
        EXPECT_FALSE(c.options.noSoundBlaster) << "[bands] turns the flag of [all] off";
        ASSERT_EQ(c.options.keys.size(), 2u) << "a repeatable option on several lines";
        EXPECT_EQ(c.options.scale, 0) << "another program's section";
        // The level = 2 under [all] is passed over for "bands" and not refused, although only
        // "other" has that option. The same key under [bands] itself is a mistake, as a case of
        // the next test shows.
        EXPECT_EQ(c.options.programOptions, (ProgramOptionValues{{"content", "set"}}))
            << "its own option, not another program's";
    }
    // The command line's --keys replaces the file's, and another program sees only [all].
    const std::string configWord = "--config=" + file;
    const CommandLine c = Parse({configWord, "--keys", "3:esc", "--machine", "386dx40"}, "elsewhere");
    ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
    // Over the 8088 that stands before the first section, as there is no section for "elsewhere".
    EXPECT_EQ(c.options.machine->name, "386dx40");
    EXPECT_EQ(c.options.wav, "all.wav");
    EXPECT_TRUE(c.options.noSoundBlaster);
    // One entry, not three: the two keys lines of [all] are dropped as soon as the command line
    // gives the option.
    ASSERT_EQ(c.options.keys.size(), 1u);
    EXPECT_EQ(c.options.keys[0].makeCode, 0x01);
}

TEST_F(SettingsFileTest, MistakesNameTheFileAndLine) {
    const struct {
        std::string text;
        std::string error;  // after "FILE:"
    } cases[] = {
        {"[all]\nmachine = 8088\nmachin = 8088\n", "3: unknown key 'machin' (did you mean 'machine'?)"},
        {"[other]\n--wav = a.wav\n", "2: unknown key '--wav' (did you mean 'wav'?)"},
        {"[all]\nvolume = 3\n", "2: unknown key 'volume'"},  // nothing near it
        {"[other]\nlevl = 3\n", "2: unknown key 'levl'"},
        {"[bands]\nlevel = 3\n", "2: unknown key 'level'"},  // another program's own option
        {"[bands]\nmachine = vax\n", "2: --machine: unknown machine 'vax'; the machines are 386dx40, 486dx2-66, 8088"},
        // Sections: a program's in any case; one that is no program's is refused.
        {"[all]\n[bnads]\nwav = a.wav\n",
         "2: unknown section [bnads] (did you mean 'bands'?); the sections are all, bands, other"},
        {"[scroller]\nwav = a.wav\n", "1: unknown section [scroller]; the sections are all, bands, other"},
        {"[BANDS]\nmachine = vax\n", "2: --machine: unknown machine 'vax'"},
        // Values the run would refuse only later, named here with their line.
        {"[bands]\n\nopl-core = dosbox\n", "3: --opl-core: unknown FM core 'dosbox'; the cores are nuked, woody, mame"},
        {"opl-core = nukd\n", "1: --opl-core: unknown FM core 'nukd' (did you mean 'nuked'?)"},
        {"[all]\nvideo = v.wmv\n",
         "2: --video: 'v.wmv' is not named .mkv (FFV1 and FLAC), .mp4 (H.264 and AAC), .avi (ZMBV and PCM) or .gif"},
        {"screenshot = 1:a.png\nscreenshot = 2:b.jpg\n", "2: --screenshot: 'b.jpg' is not named .png"},
        {"keys = 1:space, 2:escp\n", "1: --keys: unknown key 'escp' (did you mean 'esc'?); known keys: "},
        {"headless = maybe\n", "1: headless: 'maybe' is neither true nor false"},
        {"[all]\nwav = a.wav\n\nwav = b.wav\n", "4: wav given twice in [all]"},
        {"[all\n", "1: [all is not a [section]"},
        {"machine 8088\n", "1: 'machine 8088' is not KEY = VALUE"},
        {"[all]\nfrom = 5\nto = 2\n", ""},  // checked together: no line to name
        // Outside input is shown escaped and cut: no terminal control, one short line.
        {"[all]\n\x1b]0;owned\x07 = 1\n", "2: unknown key '\\x1b]0;owned\\x07'"},
        {std::string(5000, '\x01') + "\n",
         "1: '" +
             [] {
                 // The expected text holds the four visible characters \x01, not the control byte.
                 // Of the 5000 bytes thirty are shown, which makes 120 characters between the
                 // opening quote and the dots.
                 std::string shown;
                 for (int i = 0; i < 30; ++i) shown += "\\x01";
                 return shown;
             }() +
             "...' is not KEY = VALUE"},
    };
    for (const auto& c : cases) {
        // Every case uses the same file name; Write empties the file first, so nothing of the case
        // before is left in it.
        const std::string file = Write("bad.ini", c.text);
        const CommandLine line = Parse({"--config", file});
        EXPECT_EQ(line.action, CommandLine::Action::Error) << c.text;
        if (!c.error.empty()) {
            // rfind from position 0 can match only at the very start, so this is a test of the
            // prefix. Expected texts may therefore stop early, as the one ending in "known keys: "
            // does, without repeating the whole list.
            EXPECT_EQ(line.error.rfind(file + ":" + c.error, 0), 0u) << c.text << "-> " << line.error;
        }
        // Holds for every case, also those whose file has several lines or whose text had to be
        // cut.
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
    // A value the option table refuses is shown escaped by the program.
    const std::string escape = Write("escape.ini", "machine = \x1b[2J\n");
    const auto escaped = testing::RunProgram(test_programs::kKeyWait, {"--config", escape});
    // The ESC byte has to arrive as the visible characters \x1b; sent raw, the sequence would
    // clear the reader's terminal instead of naming the mistake.
    EXPECT_EQ(escaped.status, 2);
    EXPECT_NE(escaped.err.find("unknown machine '\\x1b[2J'"), std::string::npos) << escaped.err;
    // Through the program: one line, status 2; a --config that is not there is an error.
    const std::string file = Write("bad.ini", "[program]\nscale = 40\n");
    auto outcome = testing::RunProgram(test_programs::kKeyWait, {"--config", file});
    EXPECT_EQ(outcome.status, 2);
    // Compared as a whole, newline included, so a second message or an extra line would fail too.
    // The value 40 lies outside the range 1 to 16.
    EXPECT_EQ(outcome.err, "program: " + file + ":2: --scale: '40' is not a whole number from 1 to 16\n");
    outcome = testing::RunProgram(test_programs::kKeyWait, {"--config", (dir_ / "missing.ini").string()});
    EXPECT_EQ(outcome.status, 2);
    // The file itself is missing, so there is no line to name. The reason after the last colon is
    // left open.
    EXPECT_NE(outcome.err.find("program: --config: " + (dir_ / "missing.ini").string() + ": "), std::string::npos)
        << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

// Goes full circle: words are parsed, written as a file, and parsed again from that file. The list
// holds values that are easily lost on the way, such as fractions of a second, an option given
// twice, flags without a value, a file name that starts with a space, and the program's own
// --content.
TEST_F(SettingsFileTest, WrittenSettingsReadBackAsTheSameOptions) {
    // A named string, because the argument lists below keep only views of its characters.
    const std::string out = (dir_ / "written.ini").string();
    const std::vector<std::string_view> args = {"--machine",
                                                "8088",
                                                "--keys",
                                                "0.1:esc,2.25:pagedown,3:A",
                                                "--max-seconds",
                                                "12.5",
                                                "--no-adlib",
                                                "--screenshot",
                                                "1.5: spaced name.png",
                                                "--screenshot",
                                                "0.3:b.png",
                                                "--wav",
                                                "a.wav",
                                                "--audio",
                                                "a.flac",
                                                "--opl-core",
                                                "woody",
                                                "--content",
                                                "dir/set",
                                                "--video",
                                                "v.mkv",
                                                "--frames",
                                                "frames",
                                                "--capture-size",
                                                "native",
                                                "--from",
                                                "0.1",
                                                "--to",
                                                "7",
                                                "--trace",
                                                "t.txt",
                                                "--trace-reads",
                                                "--text-dump",
                                                "d.txt",
                                                "--opl-capture",
                                                "f.dro",
                                                "--scale",
                                                "3",
                                                "--fullscreen",
                                                "--audio-latency",
                                                "60"};
    std::vector<std::string_view> writing = args;
    writing.insert(writing.end(), {"--write-config", out});
    const CommandLine given = Parse(writing);
    // Asking for the file changes the action, but the other words are still parsed into
    // given.options, which is what the file has to bring back.
    ASSERT_EQ(given.action, CommandLine::Action::WriteSettings) << given.error;
    EXPECT_EQ(given.settingsOut, out);
    ASSERT_EQ(WriteSettingsFile(given, "bands", Own()), 0);
    const std::string text = Read(out);
    EXPECT_NE(text.find("[bands]\n"), std::string::npos) << text;
    // An option that was not given is written as a comment under its description, so the file
    // shows that it exists without setting it.
    EXPECT_NE(text.find("# no window and no audio device\n# headless = true\n"), std::string::npos) << text;

    const CommandLine read = Parse({"--config", out});
    ASSERT_EQ(read.action, CommandLine::Action::Run) << read.error;
    // An option missing from args has its default on both sides and would match even if the writer
    // left it out. A new option is tested here only once args gives it a value other than its
    // default.
    EXPECT_TRUE(read.options == given.options) << text;
    // The space after the colon is part of the name, so neither the writer nor the reader may trim
    // it.
    EXPECT_EQ(read.options.screenshots[0].file, " spaced name.png");
    // The second of the three entries packed into one --keys value, with its fraction intact.
    EXPECT_EQ(read.options.keys[1].seconds, 2.25);
    // Defaults only: every line commented out, and read back as the defaults.
    ASSERT_EQ(WriteSettingsFile(Parse({"--write-config", out}), "bands", Own()), 0);
    // The file still held the settings written above, so this passes only if the writer replaces
    // the old contents.
    EXPECT_TRUE(Parse({"--config", out}).options == HostOptions{}) << Read(out);

    // From the program: status 0, nothing run.
    const auto outcome = testing::RunProgram(test_programs::kKeyWait, {"--machine", "8088", "--write-config", out});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(Read(out).find("[program]\n"), std::string::npos);
    // The newline in front matters: it tells a line that sets the machine from one commented out
    // as "# machine = 8088".
    EXPECT_NE(Read(out).find("\nmachine = 8088\n"), std::string::npos);
}

// Both variables point into the scratch directory, so settings of whoever runs the tests cannot
// change a result. The steps build on each other: no file at first, then a good bands.ini, and
// last the same file with a mistake in it.
TEST_F(SettingsFileTest, TheDefaultFileIsInTheConfigHome) {
    const fs::path home = dir_ / "home";
    ScopedVariable xdg("XDG_CONFIG_HOME", dir_.path().string());
    ScopedVariable homeVariable("HOME", home.string());
    const fs::path folder = dir_ / "xmas-presentation";
    // The shared file comes first and the program's own last, the order in which they are laid
    // over each other.
    EXPECT_EQ(DefaultSettingsPaths("intro"), (std::vector{folder / "xmas-presentation.ini", folder / "intro.ini"}));
    EXPECT_EQ(Parse({}).action, CommandLine::Action::Run) << "no file is fine";

    Write("xmas-presentation/bands.ini", "[bands]\nmachine = 8088\n");
    // Found through the program name alone, "bands" being the default of Parse.
    EXPECT_EQ(Parse({}).options.machine->name, "8088");
    EXPECT_EQ(Parse({"--machine", "486dx2-66"}).options.machine->name, "486dx2-66");
    // By now bands.ini exists and says 8088, so getting 386dx40, the machine when nothing chooses
    // one, shows that the file was not read.
    EXPECT_EQ(Parse({}, "").options.machine->name, "386dx40") << "without a program name, no default file";
    Write("elsewhere.ini", "[bands]\nmachine = 486dx2-66\n");
    EXPECT_EQ(Parse({"--config", (dir_ / "elsewhere.ini").string()}).options.machine->name, "486dx2-66")
        << "--config instead of the default file";

    // Without XDG_CONFIG_HOME, or with a relative one: ~/.config.
    for (const std::optional<std::string>& value : {std::optional<std::string>{}, std::optional<std::string>{"rel"}}) {
        // Ends with each pass and puts the scratch directory back, so the checks after the loop
        // find the default files there again.
        ScopedVariable unset("XDG_CONFIG_HOME", value);
        // back() is the program's own file, the last of the two paths.
        EXPECT_EQ(DefaultSettingsPaths("intro").back(), home / ".config" / "xmas-presentation" / "intro.ini");
    }
    Write("xmas-presentation/bands.ini", "[all]\nbogus = 1\n");
    const CommandLine bad = Parse({});
    EXPECT_EQ(bad.error, (dir_ / "xmas-presentation" / "bands.ini").string() + ":2: unknown key 'bogus'");
}

// Works in two stages on one folder: the shared file alone, then bands.ini and other.ini beside
// it. The table of flags belongs to the first stage, where headless is true from the file and
// --no-headless has something to turn off; bands.ini later turns it off by itself.
TEST_F(SettingsFileTest, OneSharedFileWithAllAndEachProgramThenTheProgramsOwnMergedOverIt) {
    ScopedVariable xdg("XDG_CONFIG_HOME", dir_.path().string());
    const std::string shared = Write("xmas-presentation/xmas-presentation.ini",
                                     "[all]\n"
                                     "machine = 8088\n"
                                     "headless = true\n"
                                     "wav = all.wav\n"
                                     "[Bands]\n"  // a program's section in any case
                                     "content = set\n"
                                     "scale = 2\n"
                                     "[other]\n"
                                     "machine = 486dx2-66\n");
    {
        const CommandLine c = Parse({});
        ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
        // Lists only files that were there to be read; bands.ini does not exist yet.
        EXPECT_EQ(c.settingsFiles, std::vector<fs::path>{shared});
        EXPECT_TRUE(c.options.headless);
        EXPECT_EQ(c.options.machine->name, "8088");
        EXPECT_EQ(c.options.scale, 2);
        EXPECT_EQ(c.options.programOptions, (ProgramOptionValues{{"content", "set"}}));
        EXPECT_EQ(Parse({}, "other").options.machine->name, "486dx2-66") << "each program its section";
    }
    // Every flag the file sets may be turned off on the command line.
    const struct {
        std::vector<std::string_view> args;
        // The shared file sets headless but not no-adlib. In the rows that parse, this is
        // therefore false only where --no-headless is given, and noAdlib true only where
        // --no-adlib is.
        bool headless;
        bool noAdlib;
        // The whole message, or empty when the parse must succeed. A mistake on the command line
        // carries no file and line.
        std::string error;
    } flags[] = {
        {{"--no-headless"}, false, false, ""},
        {{"--headless"}, true, false, ""},
        {{"--no-headless", "--no-adlib"}, false, true, ""},
        {{"--no-adlib", "--adlib"}, true, false, "--no-adlib and --adlib given together"},
        {{"--headless", "--no-headless"}, true, false, "--headless and --no-headless given together"},
        {{"--no-headless=1"}, true, false, "--no-headless takes no value"},
        {{"--no-wav"}, true, false, "unknown option '--no-wav'"},
        {{"--headles"}, true, false, "unknown option '--headles' (did you mean '--headless'?)"},
        {{"--no-headles"}, true, false, "unknown option '--no-headles' (did you mean '--no-headless'?)"},
        {{"--print-config"}, true, false, "unknown option '--print-config' (did you mean '--print-config-path'?)"},
    };
    for (const auto& f : flags) {
        const CommandLine c = Parse(f.args);
        const std::string shown = std::string(f.args.front());
        EXPECT_EQ(c.error, f.error) << shown;
        // After a refused parse the options are not looked at, so the two flag columns of such a
        // row play no part.
        if (!f.error.empty()) continue;
        EXPECT_EQ(c.options.headless, f.headless) << shown;
        EXPECT_EQ(c.options.noAdlib, f.noAdlib) << shown;
    }
    // Uses [all] in the program's own file: even this general section goes over the shared file,
    // so the machine moves from 8088 to 386dx40.
    const std::string own = Write("xmas-presentation/bands.ini", "[all]\nheadless = false\nmachine = 386dx40\n");
    Write("xmas-presentation/other.ini", "# nothing set here\n");
    {
        const CommandLine c = Parse({});
        ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
        // Shared file first, then the one laid over it.
        EXPECT_EQ(c.settingsFiles, (std::vector<fs::path>{shared, own}));
        EXPECT_FALSE(c.options.headless) << "the program's own file goes over the shared one";
        EXPECT_EQ(c.options.machine->name, "386dx40");
        EXPECT_EQ(c.options.wav, "all.wav") << "what it leaves alone stays the shared file's";
        EXPECT_EQ(c.warnings,
                  std::vector<std::string>{"settings of " + own + " merged over " + shared +
                                           " (they may move to its [bands] section)"});
        EXPECT_TRUE(Parse({}, "other").warnings.empty()) << "a file that sets nothing merges nothing";
        const CommandLine named = Parse({"--config", own});
        EXPECT_EQ(named.settingsFiles, std::vector<fs::path>{own}) << "--config names the one file";
        // Only the shared file sets wav, so an empty name proves that --config keeps the shared
        // file out as well.
        EXPECT_EQ(named.options.wav, "");
    }
    {
        const CommandLine c = Parse({"--print-config-path"});
        EXPECT_EQ(c.action, CommandLine::Action::PrintSettingsPaths);
        // The files found are listed in merging order here too, although the action is only to
        // print them.
        EXPECT_EQ(c.settingsFiles, (std::vector<fs::path>{shared, own}));
    }
    // The help names the shared file where it is.
    EXPECT_NE(HelpNotes().find((dir_ / "xmas-presentation" / "xmas-presentation.ini").string()), std::string::npos)
        << HelpNotes();
}

// The outcome is asked only for the status and the error text. Standard output is taken by gtest's
// capture, which must begin before the program runs and end before the text can be read.
TEST_F(SettingsFileTest, WriteConfigDashPrintsOnStandardOutput) {
    // The folder holds no settings file, which the second half of the test needs for its "no
    // settings file yet".
    ScopedVariable xdg("XDG_CONFIG_HOME", dir_.path().string());
    ::testing::internal::CaptureStdout();
    const auto outcome = testing::RunProgram(test_programs::kKeyWait, {"--machine", "8088", "--write-config", "-"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(out.find("[program]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nmachine = 8088\n"), std::string::npos) << out;
    // The dash must not be taken for the name of a file in the working directory.
    EXPECT_FALSE(fs::exists("-"));
    // And --print-config-path, before any file exists: where the shared one goes.
    ::testing::internal::CaptureStdout();
    const auto paths = testing::RunProgram(test_programs::kKeyWait, {"--print-config-path"});
    // Standard output holds the bare path and a newline, while the remark goes to standard error,
    // so a script can use the output as it is.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              (dir_ / "xmas-presentation" / "xmas-presentation.ini").string() + "\n");
    EXPECT_EQ(paths.status, 0);
    EXPECT_EQ(paths.err, "program: no settings file yet; the shared one would be\n");
}

}  // namespace
}  // namespace host
