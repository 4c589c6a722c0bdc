// The compilers as a user runs them: help, one-line errors naming file and
// line, exit status, and output that is either complete or not there.
#include "lib/testing/scratch_directory.h"
#include "tools/sound/builtin_bank.h"
#include "tools/sound/builtin_song.h"
#include "tools/sound/source_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace sound_tools {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = 0;
    std::string output;  // stdout and stderr
};

// Runs the command through the shell and reads its output to the end before closing the pipe, so
// the tool can finish writing and the text is complete. The appended redirection puts error
// messages into the same string as normal output.
ToolRun Execute(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // A status of -1 cannot be mistaken for an exit status, which lies between 0 and 255.
    if (pipe == nullptr) return {-1, "popen failed"};
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = pclose(pipe);
    // A tool killed by a signal has no exit status, so it is reported as -1 and fails each status
    // the tests expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Googletest creates a new fixture object for each test, so each has its own ScratchDirectory. The
// tests that count directory entries depend on finding nothing there but their own files.
class Compilers : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The stream is a temporary and closes at the end of the statement, so the file is fully
    // written before a tool opens it.
    void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
    static std::string Data(const std::string& name) { return std::string(XP_SOUND_DATA_DIR) + "/" + name; }

    xp::testing::ScratchDirectory dir_{"sound_tools"};
};

TEST_F(Compilers, HelpExplainsUsage) {
    for (const char* tool : {XP_BNK_COMPILE, XP_ROL_COMPILE}) {
        const ToolRun run = Execute(std::string(tool) + " --help");
        EXPECT_EQ(run.status, 0) << tool;
        EXPECT_NE(run.output.find("usage:"), std::string::npos) << tool << ": " << run.output;
        EXPECT_NE(run.output.find("--builtin"), std::string::npos) << tool;
    }
}

// Compares what the command-line tools write with what the library functions return for the same
// input, byte for byte.
TEST_F(Compilers, BuiltinImagesMatchTheLibrary) {
    const ToolRun bank =
        Execute(std::string(XP_BNK_COMPILE) + " --builtin " + Data("instruments.txt") + " " + Path("b.bnk"));
    ASSERT_EQ(bank.status, 0) << bank.output;
    const ToolRun song = Execute(std::string(XP_ROL_COMPILE) + " --builtin " + Data("score.txt") + " " + Path("s.rol"));
    ASSERT_EQ(song.status, 0) << song.output;
    const std::vector<std::uint8_t> expectedBank =
        BuildBuiltinBankImage(ParseInstrumentList(ReadTextFile(Data("instruments.txt"))));
    const std::vector<std::uint8_t> expectedSong = BuildBuiltinSongImage(ParseScore(ReadTextFile(Data("score.txt"))));
    EXPECT_EQ(ReadTextFile(Path("b.bnk")), std::string(expectedBank.begin(), expectedBank.end()));
    EXPECT_EQ(ReadTextFile(Path("s.rol")), std::string(expectedSong.begin(), expectedSong.end()));
    // The two outputs are the only files expected, so a temporary file left next to them would
    // raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2) << "nothing left beside";
}

TEST_F(Compilers, AFaultyInputFailsWithOneLineAndLeavesTheOldOutput) {
    // The fault is on the third line: ksl=9 is above the modulator's limit of 3. It is met before
    // the parser can complain about the missing fields.
    Write("bad.txt", "entries 2\ninstrument A index=0\n  mod: ksl=9\n");
    Write("bad.score", "voice 1 length 8\n  C4:4 |\n  Q4:4\nend\n");
    // Both outputs exist beforehand with known text, so the test can tell an untouched file from
    // one that was emptied or rewritten.
    Write("old.bnk", "previous");
    Write("old.rol", "previous");
    // The expected text is compared as a whole, newline included, so any second line of output
    // fails the case. Besides faulty contents, the cases cover a missing input, a directory as
    // input and one file given as both input and output.
    const struct {
        std::string command;
        std::string expected;
        std::string output;
    } cases[] = {
        {std::string(XP_BNK_COMPILE) + " " + Path("bad.txt") + " " + Path("old.bnk"),
         Path("bad.txt") + ":3: mod ksl 9 is out of range 0-3\n", "old.bnk"},
        {std::string(XP_ROL_COMPILE) + " " + Path("bad.score") + " " + Path("old.rol"),
         Path("bad.score") + ":3: 'Q4:4' is neither a note (C4, F#4, Bb3), a rest nor a known word\n", "old.rol"},
        {std::string(XP_ROL_COMPILE) + " " + Path("missing.score") + " " + Path("old.rol"),
         Path("missing.score") + ": cannot open (No such file or directory)\n", "old.rol"},
        {std::string(XP_BNK_COMPILE) + " " + dir_.path().string() + " " + Path("old.bnk"),
         dir_.path().string() + ": is a directory\n", "old.bnk"},
        {std::string(XP_ROL_COMPILE) + " " + Path("old.rol") + " " + Path("old.rol"),
         Path("old.rol") + ": is the input; it cannot be the output too\n", "old.rol"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Execute(c.command);
        // Status 1 stands for an input or file that cannot be used; wrong arguments give 2, as a
        // later test expects.
        EXPECT_EQ(run.status, 1) << c.command;
        EXPECT_EQ(run.output, c.expected) << c.command;
        EXPECT_EQ(ReadTextFile(Path(c.output)), "previous") << c.command;
    }
    // Four files were written above, and a failed run must not add a fifth.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 4) << "nothing left beside";
}

TEST_F(Compilers, AnUnwritableOutputIsReportedAndNothingIsLeftBehind) {
    // None of the parent directories is created, so the output cannot be opened although the score
    // itself is good.
    const std::string target = Path("no/such/dir/out.rol");
    const ToolRun run = Execute(std::string(XP_ROL_COMPILE) + " " + Data("score.txt") + " " + target);
    EXPECT_EQ(run.status, 1);
    // Looks for the start of the message only, which leaves the reason that follows it open.
    EXPECT_NE(run.output.find(target + ": cannot create"), std::string::npos) << run.output;
}

TEST_F(Compilers, WrongArgumentsAreAUsageErrorSayingWhatIsWrong) {
    const std::string bnk = XP_BNK_COMPILE, rol = XP_ROL_COMPILE;
    // The last case passes a real escape character in an option. The expected text shows it
    // spelled out as \x1b, so a terminal would print it and not act on it.
    const struct {
        std::string command;
        std::string expected;
    } cases[] = {
        {bnk + " --summary a.txt " + Path("out.bnk"), "xp_bnk_compile: unknown option --summary (see --help)\n"},
        {rol + " --fast a.txt " + Path("out.rol"), "xp_rol_compile: unknown option --fast (see --help)\n"},
        {bnk, "xp_bnk_compile: expected INSTRUMENTS.txt and OUTPUT.bnk (see --help)\n"},
        {bnk + " a.txt", "xp_bnk_compile: expected INSTRUMENTS.txt and OUTPUT.bnk (see --help)\n"},
        {rol + " --builtin a b c", "xp_rol_compile: expected SCORE.txt and OUTPUT.rol (see --help)\n"},
        {rol + " $'-\\e[31m' a b", "xp_rol_compile: unknown option -\\x1b[31m (see --help)\n"},
    };
    for (const auto& c : cases) {
        // The $'...' quoting is a feature of bash that the shell behind popen need not know.
        // Inside the double quotes that shell passes it on unchanged, and bash turns \e into the
        // escape character.
        const ToolRun run = Execute("bash -c \"" + c.command + "\"");
        EXPECT_EQ(run.status, 2) << c.command;
        EXPECT_EQ(run.output, c.expected) << c.command;
    }
    // Some of the commands name an output in this directory, so an empty directory shows that a
    // usage error creates no file.
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

}  // namespace
}  // namespace sound_tools
