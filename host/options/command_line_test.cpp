/*
 * Checks the command line at two levels. The Options tests call ParseCommandLine through Parse and
 * look at the resulting action, options, warnings or error. The ProgramMain tests go through Main,
 * which runs the whole entry point with a small test program and compares exit status, standard
 * output and stderr. Expected messages are mostly matched as parts of the line, so the lists at
 * their ends can grow without touching each case.
 */
#include "host/options/command_line.h"
#include "host/capture/capture_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/main/program_main.h"
#include "host/testing/test_programs.h"

namespace host {
namespace {

// Passes no program name, so the default settings files of the machine running the tests are not
// read and cannot change a result.
CommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

// Covers accepted lines: the defaults, both ways of writing a value, conversion to session
// options, key and screenshot lists, and the actions that replace a run.
TEST(Options, GoodCommandLines) {
    {
        const CommandLine c = Parse({});
        EXPECT_EQ(c.action, CommandLine::Action::Run);
        EXPECT_FALSE(c.options.headless);
        EXPECT_EQ(c.options.machine->name, "386dx40");
        // Zero means that no scale was given; --scale itself accepts only 1 to 16.
        EXPECT_EQ(c.options.scale, 0);
        EXPECT_EQ(c.options.hotkeyVideo, "mp4") << "a hotkey video is .mp4 at display size unless told";
        EXPECT_EQ(c.options.hotkeyVideoSize, CaptureSize::Display);
        EXPECT_TRUE(c.options.captureDir.empty());
    }
    {
        // Mixes "--name value" and "--name=value", which have to give the same result.
        const CommandLine c = Parse(
            {"--capture-dir", "shots", "--hotkey-video=mkv", "--hotkey-video-size", "native", "--captions", "c.vtt"});
        ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
        EXPECT_EQ(c.options.captureDir, "shots");
        EXPECT_EQ(c.options.hotkeyVideo, "mkv");
        EXPECT_EQ(c.options.hotkeyVideoSize, CaptureSize::Native);
        EXPECT_EQ(c.options.captions, "c.vtt");
    }
    {
        const CommandLine c = Parse({"--headless", "--machine", "8088", "--max-seconds", "2.5", "--no-adlib", "--no-sb",
                                     "--text-dump", "out.txt", "--wav=a.wav", "--opl-capture", "fm.dro", "--opl-core",
                                     "nuked", "--scale", "3", "--fullscreen"});
        ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
        const HostOptions& o = c.options;
        EXPECT_TRUE(o.headless);
        EXPECT_EQ(o.machine->name, "8088");
        EXPECT_DOUBLE_EQ(o.maxSeconds, 2.5);
        EXPECT_TRUE(o.noAdlib);
        EXPECT_TRUE(o.noSoundBlaster);
        EXPECT_EQ(o.textDump, "out.txt");
        EXPECT_EQ(o.wav, "a.wav");
        EXPECT_EQ(o.oplCapture, "fm.dro");
        EXPECT_EQ(o.oplCore, "nuked");
        EXPECT_EQ(o.scale, 3);
        EXPECT_TRUE(o.fullscreen);
        // The session options state the sound cards positively, so noAdlib true becomes adlib
        // false. captureOpl follows from a capture file having been named.
        const SessionOptions s = ToSessionOptions(o);
        EXPECT_FALSE(s.adlib);
        EXPECT_FALSE(s.soundBlaster);
        EXPECT_TRUE(s.captureOpl);
        EXPECT_EQ(s.profile.name, "8088");
    }
    {
        const CommandLine c = Parse({"--keys", "1:space,2.25:esc,3:a,4:9,5:enter,6:up", "--screenshot", "1.5:one.png",
                                     "--screenshot=3:dir/two.png", "--machine=486dx2-66"});
        ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
        const auto& keys = c.options.keys;
        ASSERT_EQ(keys.size(), 6u);
        EXPECT_DOUBLE_EQ(keys[0].seconds, 1.0);
        // The expected numbers are PC make codes of scan code set 1. The digit row starts with 1
        // at 0x02, so the 9 in "4:9" is 0x02 + 8 = 0x0A.
        EXPECT_EQ(keys[0].makeCode, 0x39);
        EXPECT_DOUBLE_EQ(keys[1].seconds, 2.25);
        EXPECT_EQ(keys[1].makeCode, 0x01);
        EXPECT_EQ(keys[2].makeCode, 0x1E);
        EXPECT_EQ(keys[3].makeCode, 0x0A);
        EXPECT_EQ(keys[4].makeCode, 0x1C);
        EXPECT_EQ(keys[5].makeCode, 0x48);
        // The up arrow shares 0x48 with the 8 of the numeric keypad, and only the extended flag
        // tells them apart. The same holds below for PageDown, 0x51, and the keypad's 3.
        EXPECT_TRUE(keys[5].extended);
        // --screenshot may be repeated, unlike --wav, and the entries keep the order in which they
        // were given.
        ASSERT_EQ(c.options.screenshots.size(), 2u);
        EXPECT_DOUBLE_EQ(c.options.screenshots[1].seconds, 3.0);
        EXPECT_EQ(c.options.screenshots[1].file, "dir/two.png");
        EXPECT_EQ(c.options.machine->name, "486dx2-66");
    }
    // Help wins over the unknown --bogus, because leftover words are looked at only after the help
    // flag.
    EXPECT_EQ(Parse({"--headless", "--help", "--bogus"}).action, CommandLine::Action::Help);
    EXPECT_EQ(Parse({"-h"}).action, CommandLine::Action::Help);
    {
        const CommandLine c = Parse({"--keys", "1:ESC,2:Space,3:A,4:PageDown"});
        ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
        ASSERT_EQ(c.options.keys.size(), 4u);
        EXPECT_EQ(c.options.keys[0].makeCode, 0x01);
        EXPECT_EQ(c.options.keys[1].makeCode, 0x39);
        EXPECT_EQ(c.options.keys[2].makeCode, 0x1E);
        EXPECT_EQ(c.options.keys[3].makeCode, 0x51);
        EXPECT_TRUE(c.options.keys[3].extended);
    }
    EXPECT_TRUE(Parse({"--scale", "2"}).warnings.empty());
    // Window options under --headless are accepted with one warning, and the run goes ahead. The
    // second case puts --headless last, so the warning must not depend on the order.
    for (const auto& args : {std::vector<std::string_view>{"--headless", "--scale", "2"},
                             std::vector<std::string_view>{"--fullscreen", "--headless"}}) {
        const CommandLine c = Parse(args);
        EXPECT_EQ(c.action, CommandLine::Action::Run);
        ASSERT_EQ(c.warnings.size(), 1u);
        EXPECT_NE(c.warnings[0].find("no effect with --headless"), std::string::npos) << c.warnings[0];
    }
    EXPECT_EQ(Parse({"--version"}).action, CommandLine::Action::Version);
}

// Names are matched without regard to case but stored in the table's spelling, so later
// comparisons can be exact. Spaces around the entries of a key list are dropped.
TEST(Options, MachineAndCoreNamesInAnyCaseAndListsWithSpaces) {
    const struct {
        std::vector<std::string_view> args;
        const char* machine;
        // Empty when the line names no core.
        const char* core;
        std::size_t keys;
    } cases[] = {
        {{"--machine", "386DX40"}, "386dx40", "", 0},
        {{"--machine=486DX2-66", "--opl-core", "NUKED"}, "486dx2-66", "nuked", 0},
        {{"--opl-core", "Woody"}, "386dx40", "woody", 0},
        {{"--keys", "1:space, 2:esc"}, "386dx40", "", 2},
        {{"--keys", " 1:space ,  2:Esc ,3:a"}, "386dx40", "", 3},
    };
    for (const auto& c : cases) {
        const CommandLine line = Parse(c.args);
        ASSERT_EQ(line.action, CommandLine::Action::Run) << c.args.back() << ": " << line.error;
        EXPECT_EQ(line.options.machine->name, c.machine);
        EXPECT_EQ(line.options.oplCore, c.core) << "kept as the core calls itself";
        EXPECT_EQ(line.options.keys.size(), c.keys);
    }
    EXPECT_EQ(Parse({"--keys", "1:space, 2:esc"}).options.keys[1].makeCode, 0x01);
}

// Each case has to fail with an error that contains the given text and fits on one line.
TEST(Options, BadCommandLinesNameTheOption) {
    struct Case {
        std::vector<std::string_view> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--machine"}, "--machine needs a machine name"},
        {{"--machine", "pentium"}, "--machine: unknown machine 'pentium'; the machines are 386dx40, 486dx2-66, 8088"},
        {{"--machine", "386dx4"}, "--machine: unknown machine '386dx4' (did you mean '386dx40'?); the machines are "},
        {{"--opl-core", "dosbox"}, "--opl-core: unknown FM core 'dosbox'; the cores are nuked, woody, mame"},
        {{"--opl-core", "MAM"}, "--opl-core: unknown FM core 'MAM' (did you mean 'mame'?); the cores are "},
        {{"--headles"}, "unknown option '--headles' (did you mean '--headless'?)"},
        {{"--vesion"}, "unknown option '--vesion' (did you mean '--version'?)"},
        {{"--keys", "1:spcae"}, "--keys: unknown key 'spcae' (did you mean 'space'?); known keys: "},
        {{"--keys", "1:space, "}, "--keys: empty key after ','"},
        {{"--keys", "1:nokey"}, "--keys: unknown key 'nokey'; known keys: 1 2 3"},
        {{"--keys", "1:Nokey"}, " esc escape backspace tab enter "},
        {{"--keys", "space"}, "--keys: 'space' is not T:KEY"},
        {{"--keys", "x:space"}, "--keys: 'x' is not a time in seconds"},
        {{"--keys", "-1:space"}, "--keys: '-1' is not a time in seconds"},
        {{"--keys", "1:space,"}, "--keys: empty key after ','"},
        {{"--keys", ""}, "--keys: no keys given"},
        {{"--max-seconds", "0"}, "--max-seconds: '0' is not a positive number"},
        {{"--max-seconds", "soon"}, "--max-seconds: 'soon' is not a positive number"},
        {{"--max-seconds"}, "--max-seconds needs a number of seconds"},
        {{"--screenshot", "shot.png"}, "--screenshot: 'shot.png' is not T:FILE.png"},
        {{"--screenshot", "1:"}, "--screenshot: '1:' is not T:FILE.png"},
        {{"--screenshot", "later:a.png"}, "--screenshot: 'later' is not a time in seconds"},
        {{"--text-dump"}, "--text-dump needs a file name"},
        {{"--wav="}, "--wav needs a file name"},
        {{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 16"},
        {{"--scale", "2x"}, "--scale: '2x' is not a whole number from 1 to 16"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--hotkey-video", "webm"}, "--hotkey-video: 'webm' is not mp4, mkv, avi or gif"},
        {{"--hotkey-video-size", "big"}, "--hotkey-video-size: 'big' is neither native nor display"},
        {{"--capture-dir="}, "--capture-dir needs a directory"},
        {{"--captions"}, "--captions needs a file name"},
        // Times the virtual clock cannot hold.
        {{"--max-seconds", "1e10"}, "--max-seconds: '1e10' is beyond the virtual clock"},
        {{"--keys", "1e10:space"}, "--keys: '1e10' is beyond the virtual clock"},
        {{"--keys", "9223372036.8:esc"}, "--keys: '9223372036.8' is beyond the virtual clock"},
        {{"--screenshot", "1e10:c.png"}, "--screenshot: '1e10' is beyond the virtual clock"},
        // One value each: a second would silently win.
        {{"--wav", "a.wav", "--wav", "b.wav"}, "--wav given twice"},
        {{"--max-seconds=5", "--max-seconds", "6"}, "--max-seconds given twice"},
        {{"--machine", "8088", "--machine", "386dx40"}, "--machine given twice"},
        {{"--scale", "2", "--scale=3"}, "--scale given twice"},
        {{"--text-dump", "a", "--text-dump", "a"}, "--text-dump given twice"},
        // A value left out: the next word is an option, not the value.
        {{"--wav", "--fullscreen"},
         "--wav needs a file name, and '--fullscreen' is an option (write --wav=--fullscreen"},
        {{"--config", "--headless"}, "--config needs a file name, and '--headless' is an option"},
        {{"--machine", "--no-sb=1"}, "--machine needs a machine name, and '--no-sb=1' is an option"},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.args);
        std::string shown;
        for (const auto a : c.args) shown += std::string(a) + " ";
        EXPECT_EQ(line.action, CommandLine::Action::Error) << shown;
        EXPECT_NE(line.error.find(c.message), std::string::npos) << shown << "-> " << line.error;
        // ProgramMain's callers expect one line on stderr, so no message may contain a line break.
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << shown;
    }
}

TEST(Options, AValueThatLooksLikeAnOptionIsTakenWhenItIsExplicit) {
    // The '=' form takes even a real option name as the value. The separate form does so only for
    // a word that is no option here.
    const CommandLine explicitValue = Parse({"--wav=--fullscreen", "--text-dump", "--not-an-option"});
    ASSERT_EQ(explicitValue.action, CommandLine::Action::Run) << explicitValue.error;
    EXPECT_EQ(explicitValue.options.wav, "--fullscreen");
    EXPECT_EQ(explicitValue.options.textDump, "--not-an-option");
    // The word used as the file name must not also have switched the option on.
    EXPECT_FALSE(explicitValue.options.fullscreen);
}

// Runs ProgramMain as a shell would and returns its status. `out` and `err` are overwritten by
// each call, and fetching the captured text ends the capture, so a test can call this several
// times.
int Main(std::vector<const char*> args, std::string& out, std::string& err) {
    // A full path, so that the tests also show the directory being dropped: the messages begin
    // with "bands:".
    args.insert(args.begin(), "/usr/bin/bands");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The cast only fits the char** of a main function. No null pointer follows the last argument,
    // so the count is what bounds the list.
    const int status =
        ProgramMain(static_cast<int>(args.size()), const_cast<char**>(args.data()), test_programs::kRetraceBands);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return status;
}

TEST(ProgramMain, BadOptionIsOneLineOnStderrAndStatusTwo) {
    std::string out, err;
    EXPECT_EQ(Main({"--machine", "p5"}, out, err), 2);
    // Compared whole, to pin the program name in front, the full list of machines and the single
    // line break at the end.
    EXPECT_EQ(err, "bands: --machine: unknown machine 'p5'; the machines are 386dx40, 486dx2-66, 8088\n");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Main({"--headless", "--opl-core", "nosuch"}, out, err), 2);
    EXPECT_NE(err.find("--opl-core: unknown FM core 'nosuch'"), std::string::npos) << err;
}

TEST(ProgramMain, HelpListsTheOptionsAndMachines) {
    std::string out, err;
    EXPECT_EQ(Main({"--help"}, out, err), 0);
    for (const char* text :
         {"--headless", "--machine NAME", "--keys T:KEY", "--max-seconds S", "--screenshot T:FILE.png",
          "--text-dump FILE", "--wav FILE", "--opl-capture FILE.dro", "--opl-core NAME", "--no-adlib", "--no-sb",
          "--scale N", "--fullscreen", "--version", "386dx40", "486dx2-66", "8088", "386DX-40", "--captions FILE.vtt",
          "--capture-dir DIR", "--hotkey-video FORMAT", "--hotkey-video-size SIZE",
          // Every window key, and where their files go.
          "Ctrl+F5", "Ctrl+F6", "Ctrl+F7", "Ctrl+F8", "Ctrl+Alt+F5", "Alt+Pause", "Ctrl+P", "Alt+Enter"}) {
        EXPECT_NE(out.find(text), std::string::npos) << text;
    }
    // The folder depends on the environment, so the expected text is built from the same function
    // that the help uses.
    EXPECT_NE(out.find("here " + DefaultCaptureFolder().string() + " (--capture-dir)"), std::string::npos) << out;
    EXPECT_EQ(Main({"--version"}, out, err), 0);
    // rfind with position 0 tests only the start of the text. The version after the name depends
    // on the build and is left open.
    EXPECT_EQ(out.rfind("bands ", 0), 0u) << out;
}

TEST(ProgramMain, NoDisplayWithoutHeadlessIsOneLineAndFails) {
    // No display to connect to, whatever the test machine has.
    struct SavedVariable {
        const char* name;
        // Empty optional means that the variable was not set, which differs from one set to an
        // empty text.
        std::optional<std::string> value;
    } saved[] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"SDL_VIDEODRIVER", {}}};
    for (SavedVariable& v : saved) {
        // The text is copied before unsetenv, since the pointer from getenv may not outlive a
        // change to the environment.
        if (const char* value = std::getenv(v.name)) v.value = value;
        unsetenv(v.name);
    }
    std::string out, err;
    const int status = Main({}, out, err);
    // Puts the environment back before anything is checked, so later tests in this process find it
    // as it was.
    for (const SavedVariable& v : saved) {
        if (v.value) {
            setenv(v.name, v.value->c_str(), 1);
        } else {
            // Also removes a value that the run itself may have set.
            unsetenv(v.name);
        }
    }
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("bands: no display available"), std::string::npos) << err;
    // Exactly one line: the failure to open a window must not bring further messages with it.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace host
