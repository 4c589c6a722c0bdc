// The settings file under the command line: its sections, its mistakes named
// by file and line, --write-config read back, and where it is looked for.
#include "host/settings_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/testing/run_program.h"
#include "host/testing/test_programs.h"

namespace host {
namespace {
namespace fs = std::filesystem;

// An environment variable set for the test and put back after it.
class ScopedVariable {
public:
    // The old value is copied before Set, because setenv may invalidate the pointer that getenv
    // returned. An empty optional as the new value removes the variable.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Kept as a pointer, not copied: the name must outlive the object, as the literals used here
    // do.
    const char* name_;
    // Stays empty when the variable did not exist, and the destructor then removes it again
    // instead of leaving it set to "".
    std::optional<std::string> old_;
};

// Gives each test an empty directory of its own making. The process id keeps parallel test
// processes apart; tests within one process use the same path one after another, so SetUp also
// clears what an aborted run may have left.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("xp_settings_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Replaces a file of the same name, which lets a test reuse one path for several contents. The
    // temporary stream is closed at the end of its statement, so the text is on disk before the
    // path is returned.
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string Read(const std::string& path) {
        std::ostringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }
    // The arguments are views: strings behind them, such as a path from Write, must live until the
    // call returns. The default program name is the one whose section most of the files here use.
    static CommandLine Parse(std::vector<std::string_view> args, std::string_view program = "bands") {
        return ParseCommandLine(args, program);
    }
    fs::path dir_;
};

// The first machine line stands before any section and so counts as [all]. Each key is placed to
// show one level winning: machine and no-sb in [bands] over [all], wav on the command line over
// both.
TEST_F(SettingsFileTest, CommandLineGoesOverTheProgramsSectionWhichGoesOverAll) {
    const std::string file = Write("s.ini",
                                   "# shared\n"
                                   "machine = 8088\n"
                                   "[all]\n"
                                   "wav = all.wav\n"
                                   "no-sb = yes\n"
                                   "keys = 1:a\n"
                                   "keys = 2:b\n"
                                   "[bands]\n"
                                   "machine = 486dx2-66\n"
                                   "no-sb = false\n"
                                   "[other]\n"
                                   "scale = 4\n");
    {
        const CommandLine c = Parse({"--config", file, "--wav=cli.wav"});
        ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
        EXPECT_EQ(c.options.machine->name, "486dx2-66");
        EXPECT_EQ(c.options.wav, "cli.wav");
        EXPECT_FALSE(c.options.noSoundBlaster) << "[bands] turns the flag of [all] off";
        ASSERT_EQ(c.options.keys.size(), 2u) << "a repeatable option on several lines";
        EXPECT_EQ(c.options.scale, 0) << "another program's section";
    }
    // The command line's --keys replaces the file's, and another program sees only [all].
    const std::string configWord = "--config=" + file;
    // Here the file is given as one word with '=', above as two words. No section is called
    // "elsewhere", so wav and no-sb come from [all].
    const CommandLine c = Parse({configWord, "--keys", "3:esc", "--machine", "386dx40"}, "elsewhere");
    ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
    EXPECT_EQ(c.options.machine->name, "386dx40");
    EXPECT_EQ(c.options.wav, "all.wav");
    EXPECT_TRUE(c.options.noSoundBlaster);
    ASSERT_EQ(c.options.keys.size(), 1u);
    // 0x01 is the scan code of Esc: the one key left is the command line's, not one of the file's
    // two.
    EXPECT_EQ(c.options.keys[0].makeCode, 0x01);
}

TEST_F(SettingsFileTest, MistakesNameTheFileAndLine) {
    const struct {
        std::string text;
        std::string error;  // after "FILE:"
    } cases[] = {
        {"[all]\nmachine = 8088\nmachin = 8088\n", "3: unknown key 'machin'"},
        {"[intro]\n--wav = a.wav\n", "2: unknown key '--wav'"},
        {"[bands]\nmachine = vax\n", "2: --machine: unknown machine 'vax' (see --help)"},
        {"headless = maybe\n", "1: headless: 'maybe' is neither true nor false"},
        {"[all]\nwav = a.wav\n\nwav = b.wav\n", "4: wav given twice in [all]"},
        {"[all\n", "1: [all is not a [section]"},
        {"machine 8088\n", "1: 'machine 8088' is not KEY = VALUE"},
        {"[all]\nfrom = 5\nto = 2\n", ""},  // checked together: no line to name
        // Outside input is shown escaped and cut: no terminal control, one short line.
        {"[all]\n\x1b]0;owned\x07 = 1\n", "2: unknown key '\\x1b]0;owned\\x07'"},
        {std::string(5000, '\x01') + "\n", "1: '" + [] {
             std::string shown;
             // Each byte is shown as four characters, so 30 of them fill 120 characters before the
             // cut; the other 4970 bytes are not shown.
             for (int i = 0; i < 30; ++i) shown += "\\x01";
             return shown;
         }() + "...' is not KEY = VALUE"},
    };
    for (const auto& c : cases) {
        const std::string file = Write("bad.ini", c.text);
        const CommandLine line = Parse({"--config", file});
        EXPECT_EQ(line.action, CommandLine::Action::Error) << c.text;
        // An empty expectation asks just for an error, whatever its text.
        if (!c.error.empty()) {
            EXPECT_EQ(line.error, file + ":" + c.error) << c.text;
        }
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
    // A value the option table refuses is shown escaped by the program.
    const std::string escape = Write("escape.ini", "machine = \x1b[2J\n");
    // Run as a real process, since what matters is the bytes that reach the terminal through
    // stderr.
    const auto escaped = testing::RunProgram(test_programs::kKeyWait, {"--config", escape});
    EXPECT_EQ(escaped.status, 2);
    EXPECT_NE(escaped.err.find("unknown machine '\\x1b[2J'"), std::string::npos) << escaped.err;
    // Through the program: one line, status 2; a --config that is not there is an error.
    const std::string file = Write("bad.ini", "[program]\nscale = 40\n");
    auto outcome = testing::RunProgram(test_programs::kKeyWait, {"--config", file});
    EXPECT_EQ(outcome.status, 2);
    // The whole of stderr is compared, so an extra line would fail. The section is [program]
    // because that is the name the test program runs under, as the message's prefix shows.
    EXPECT_EQ(outcome.err, "program: " + file + ":2: --scale: '40' is not a whole number from 1 to 16\n");
    outcome = testing::RunProgram(test_programs::kKeyWait, {"--config", (dir_ / "missing.ini").string()});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("program: --config: " + (dir_ / "missing.ini").string() + ": "), std::string::npos)
        << outcome.err;
    // The text after the path is left open above, so the count of line breaks makes sure that it
    // is still a single line.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

// Options go to a file and back and must compare equal as a whole. The list covers repeated
// options, fractions, flags and a file name with a leading space, so a value lost or changed in
// writing shows up in the comparison.
TEST_F(SettingsFileTest, WrittenSettingsReadBackAsTheSameOptions) {
    const std::string out = (dir_ / "written.ini").string();
    const std::vector<std::string_view> args = {
        "--machine", "8088", "--keys", "0.1:esc,2.25:pagedown,3:A", "--max-seconds", "12.5", "--no-adlib",
        "--screenshot", "1.5: spaced name.png", "--screenshot", "0.3:b.png", "--wav", "a.wav", "--audio", "a.flac",
        "--opl-core", "woody", "--content", "dir/set", "--video", "v.mkv", "--frames", "frames", "--capture-size",
        "native", "--from", "0.1", "--to", "7", "--trace", "t.txt", "--trace-reads", "--text-dump", "d.txt",
        "--opl-capture", "f.dro", "--scale", "3", "--fullscreen", "--audio-latency", "60"};
    std::vector<std::string_view> writing = args;
    writing.insert(writing.end(), {"--write-config", out});
    const CommandLine given = Parse(writing);
    ASSERT_EQ(given.action, CommandLine::Action::WriteSettings) << given.error;
    EXPECT_EQ(given.settingsOut, out);
    ASSERT_EQ(WriteSettingsFile(given, "bands"), 0);
    const std::string text = Read(out);
    EXPECT_NE(text.find("[bands]\n"), std::string::npos) << text;
    // Headless was not given, so it must appear as its help text followed by a commented-out
    // sample line.
    EXPECT_NE(text.find("# no window and no audio device\n# headless = true\n"), std::string::npos) << text;

    const CommandLine read = Parse({"--config", out});
    ASSERT_EQ(read.action, CommandLine::Action::Run) << read.error;
    EXPECT_TRUE(read.options == given.options) << text;
    // The leading space survives because the writer put the value in quotes; unquoted, the reader
    // would have trimmed it.
    EXPECT_EQ(read.options.screenshots[0].file, " spaced name.png");
    EXPECT_EQ(read.options.keys[1].seconds, 2.25);
    // Defaults only: every line commented out, and read back as the defaults.
    ASSERT_EQ(WriteSettingsFile(Parse({"--write-config", out}), "bands"), 0);
    EXPECT_TRUE(Parse({"--config", out}).options == HostOptions{}) << Read(out);

    // From the program: status 0, nothing run.
    const auto outcome = testing::RunProgram(test_programs::kKeyWait, {"--machine", "8088", "--write-config", out});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(Read(out).find("[program]\n"), std::string::npos);
    // The line break at the front of the search text rules out a match in the commented form, "#
    // machine = ...".
    EXPECT_NE(Read(out).find("\nmachine = 8088\n"), std::string::npos);
}

// Both variables point into the test's directory, so the settings of whoever runs the tests have
// no influence. The steps go from no file, to a file found by default, to the ways of passing it
// over, to a default file with a mistake.
TEST_F(SettingsFileTest, TheDefaultFileIsInTheConfigHome) {
    const fs::path home = dir_ / "home";
    ScopedVariable xdg("XDG_CONFIG_HOME", dir_.string());
    ScopedVariable homeVariable("HOME", home.string());
    EXPECT_EQ(DefaultSettingsPath("intro"), dir_ / "xmas-presentation" / "intro.ini");
    EXPECT_EQ(Parse({}).action, CommandLine::Action::Run) << "no file is fine";

    Write("xmas-presentation/bands.ini", "[bands]\nmachine = 8088\n");
    EXPECT_EQ(Parse({}).options.machine->name, "8088");
    EXPECT_EQ(Parse({"--machine", "486dx2-66"}).options.machine->name, "486dx2-66");
    EXPECT_EQ(Parse({}, "").options.machine->name, "386dx40") << "without a program name, no default file";
    Write("elsewhere.ini", "[bands]\nmachine = 486dx2-66\n");
    EXPECT_EQ(Parse({"--config", (dir_ / "elsewhere.ini").string()}).options.machine->name, "486dx2-66")
        << "--config instead of the default file";

    // Without XDG_CONFIG_HOME, or with a relative one: ~/.config.
    for (const std::optional<std::string>& value : {std::optional<std::string>{}, std::optional<std::string>{"rel"}}) {
        // Lives for one round of the loop; its destructor brings back the outer value, so the file
        // written after the loop is again the default one.
        ScopedVariable unset("XDG_CONFIG_HOME", value);
        EXPECT_EQ(DefaultSettingsPath("intro"), home / ".config" / "xmas-presentation" / "intro.ini");
    }
    Write("xmas-presentation/bands.ini", "[all]\nbogus = 1\n");
    const CommandLine bad = Parse({});
    // A default file may be missing, but one that exists is held to the same rules as a file named
    // with --config.
    EXPECT_EQ(bad.error, (dir_ / "xmas-presentation" / "bands.ini").string() + ":2: unknown key 'bogus'");
}

}  // namespace
}  // namespace host
