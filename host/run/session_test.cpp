/*
 * Runs small test programs on the virtual PC and compares the screens, exit codes, vectors and
 * virtual times they end with against exact expectations. The Session tests script keys, timed
 * calls and limits first, then call run() and read its result and the machine, which the session
 * keeps alive; runPrompt() comes after that. The HeadlessRunner tests go through command-line
 * options instead and judge exit status, captured stderr and files. Time is virtual, so the bounds
 * in seconds do not depend on how fast the host is.
 */
#include "host/run/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/main/program_main.h"
#include "host/testing/test_programs.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_timer.h"
#include "pc/vga.h"

namespace host {
namespace {

namespace tp = test_programs;
constexpr std::uint8_t kSpace = 0x39;

// Reads from column 0 of a zero-based row on an 80-column page. Nothing stops at the row's end: a
// length above 80 would run on into the next row, and the caller keeps the cells within the page.
std::string Row(const pc::TextScreen& screen, int row, int length) {
    std::string text;
    for (int c = 0; c < length; ++c) text += static_cast<char>(screen.cells[row * 80 + c].character);
    return text;
}

// Folds the pixels in order by xor and multiply, wrapping modulo 2^64, so moved pixels change the
// value as well as changed ones.
std::uint64_t Fingerprint(const pc::RgbFrame& frame) {
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < frame.width * frame.height; ++i)
        h = (h ^ frame.pixels[static_cast<std::size_t>(i)]) * 1099511628211ull;
    // The width goes into the top 16 bits because the loop sees only the pixel count: 320 x 200
    // and 640 x 100 both give 64000 pixels.
    return h ^ (static_cast<std::uint64_t>(frame.width) << 48);
}

TEST(Session, TheProgramStartsBelowThePromptAndEndsWithItsExitCode) {
    Session session(tp::kKeyWait, {.keys = {{0.3, kSpace}}});
    const SessionResult result = session.run();
    EXPECT_EQ(result.end, SessionEnd::Exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.changedVectors.empty());
    // Four characters of prompt and seven of name fill columns 0 to 10; the blank in column 11
    // shows that nothing follows the name.
    EXPECT_EQ(Row(result.screen, 0, 12), "C:\\>KEYWAIT ");
    EXPECT_EQ(Row(result.screen, 1, 12), "Press a key ");
    EXPECT_EQ(result.screen.cursorRow, 1);
    // "Press a key" takes columns 0 to 10, so the cursor rests in column 11.
    EXPECT_EQ(result.screen.cursorColumn, 11);
    EXPECT_EQ(result.videoMode, 0x03);
    EXPECT_GT(result.endSeconds(), 0.3);
    EXPECT_LT(result.endSeconds(), 0.32) << "the key is seen within the keyboard's latency";
    EXPECT_TRUE(session.machine().biosKeyboard().keyAvailable()) << "the key stays in the buffer";
}

TEST(Session, TerminateCodeAndProgramsThatReturn) {
    Session bands(tp::kRetraceBands, {.keys = {{0.5, kSpace}}});
    const SessionResult a = bands.run();
    EXPECT_EQ(a.exitCode, tp::kRetraceBandsExitCode);
    // The text is in row 0, where the prompt stood at the start: this program leaves a new screen,
    // while the one below writes under its prompt.
    EXPECT_EQ(Row(a.screen, 0, 11), "Bands done.");
    Session returns(tp::kReturnsWithoutTerminate, {});
    const SessionResult b = returns.run();
    EXPECT_EQ(b.end, SessionEnd::Exited);
    EXPECT_EQ(b.exitCode, 0);
    EXPECT_EQ(Row(b.screen, 1, 9), "returning");
}

TEST(Session, VectorsLeftChangedAreReportedWithBeforeAndAfter) {
    Session session(tp::kLeavesVectorsHooked, {});
    // Must be read before run(), while the vector still has its boot value; afterwards the
    // program's own handler is there.
    const pc::FarPtr int9 = session.machine().memory().vector(0x09);
    const SessionResult result = session.run();
    ASSERT_EQ(result.changedVectors.size(), 2u);
    EXPECT_EQ(result.changedVectors[0].vector, 0x09);
    EXPECT_EQ(result.changedVectors[0].before, int9);
    EXPECT_EQ(result.changedVectors[1].vector, 0x1C);
    EXPECT_EQ(result.changedVectors[1].before, pc::kBiosIretEntry);
    // Both vectors were pointed at one and the same handler address, so the two "after" values
    // agree.
    EXPECT_EQ(result.changedVectors[1].after, result.changedVectors[0].after);
}

TEST(Session, TimedCallsRunAtTheirVirtualTimesAndUnreachedOnesAreListed) {
    Session session(tp::kKeyWait, {.keys = {{0.4, kSpace}}});
    std::vector<double> seen;
    // Registered out of order on purpose: the calls must run by time, not by registration. The key
    // at 0.4 s ends the program, so 9.0 is never reached.
    for (const double t : {0.2, 0.1, 0.3, 9.0}) {
        session.at(t, [&seen](pc::Machine& m) { seen.push_back(static_cast<double>(m.now()) / 1e9); });
    }
    const SessionResult result = session.run();
    // An assertion rather than an expectation, because the indexing below needs three elements.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.1, 1e-4);
    EXPECT_NEAR(seen[1], 0.2, 1e-4);
    EXPECT_NEAR(seen[2], 0.3, 1e-4);
    EXPECT_EQ(result.unreachedTimes, std::vector<double>{9.0});
}

TEST(Session, TheTimeLimitPowersOffAtExactlyThatTime) {
    // No key is scripted, so the program would wait forever and only the limit can end the run.
    Session session(tp::kKeyWait, {.maxSeconds = 0.5});
    const SessionResult result = session.run();
    EXPECT_EQ(result.end, SessionEnd::TimeLimit);
    EXPECT_EQ(result.endTime, 500'000'000);
    EXPECT_TRUE(result.changedVectors.empty()) << "a program cut off is not checked";
}

TEST(Session, TwoRunsWithTheSameKeysShowTheSameFrames) {
    const auto run = [] {
        Session session(tp::kRetraceBands, {.keys = {{1.0, kSpace}}});
        // One frame buffer serves all four calls; each hashes it before the next renders over it,
        // and the captured shared_ptr keeps it alive.
        auto frame = std::make_shared<pc::RgbFrame>();
        std::vector<std::uint64_t> prints;
        for (const double t : {0.25, 0.5, 0.77, 0.99}) {
            session.at(t, [frame, &prints](pc::Machine& m) {
                m.vga().render(*frame);
                prints.push_back(Fingerprint(*frame));
            });
        }
        const SessionResult result = session.run();
        // The end time is compared too, so a run with equal pictures but different timing still
        // fails: four prints and one time make the five values below.
        prints.push_back(static_cast<std::uint64_t>(result.endTime));
        return prints;
    };
    // Each call builds its own Session, hence its own machine, so nothing carries over from the
    // first run to the second.
    const std::vector<std::uint64_t> first = run(), second = run();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]) << "the bands move, so equal frames mean something";
}

TEST(Session, AfterTheProgramTheDosPromptWaitsForAKeystroke) {
    // The space that ends the program stays in the buffer: DOS takes it, it closes nothing.
    // Modifiers alone and Alt+Tab (a key only the enhanced BIOS functions know) are no keystroke.
    constexpr std::uint8_t kShift = 0x2A, kCtrl = 0x1D, kAlt = 0x38, kTab = 0x0F, kA = 0x1E;
    // Keys are held for 100 ms. The Alt of 0.6 s is up again at 0.7 s and counts alone; the one of
    // 0.8 s is down until 0.9 s, so the Tab at 0.85 s makes Alt+Tab. By 1.0 s the 'a' comes
    // without a modifier.
    Session session(
        tp::kKeyWait,
        {.keys = {{0.1, kSpace}, {0.3, kShift}, {0.45, kCtrl}, {0.6, kAlt}, {0.8, kAlt}, {0.85, kTab}, {1.0, kA}}});
    bool lateCallRan = false;
    session.at(0.4, [&](pc::Machine&) { lateCallRan = true; });
    const SessionResult result = session.run();
    // The program must be over well before 0.3 s, or the modifier keys and the call at 0.4 s would
    // fall into its own run and the checks below would prove nothing.
    ASSERT_LT(result.endSeconds(), 0.2);
    session.runPrompt();
    pc::Machine& m = session.machine();
    EXPECT_NEAR(static_cast<double>(m.now()) / 1e9, 1.0, 0.01) << "only the 'a' ends the wait";
    const pc::TextScreen screen = m.vga().textScreen();
    EXPECT_EQ(Row(screen, 1, 11), "Press a key");
    EXPECT_EQ(Row(screen, 2, 5), "C:\\> ");
    EXPECT_EQ(screen.cursorRow, 2);
    // Directly behind the four characters of the prompt: neither the leftover space nor the 'a'
    // has moved the cursor.
    EXPECT_EQ(screen.cursorColumn, 4);
    EXPECT_FALSE(lateCallRan) << "timed calls belong to the program's run";
}

TEST(Session, ScreenshotsAreWrittenAndFailuresReported) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("xp_session_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Session session(tp::kRetraceBands, {.keys = {{0.5, kSpace}}});
    session.screenshotAt(0.2, dir / "bands.png");
    // The directory "missing" is not created, so this write fails. The failure is collected in the
    // result's errors and does not stop the run.
    session.screenshotAt(0.3, dir / "missing" / "dir.png");
    const SessionResult result = session.run();
    EXPECT_TRUE(std::filesystem::exists(dir / "bands.png"));
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find("dir.png"), std::string::npos) << result.errors[0];
    std::filesystem::remove_all(dir);
}

TEST(Session, ProgramsRunOneAfterAnotherOnTheMachineTheOneBeforeLeft) {
    // One key for two programs: KEYWAIT sees it but leaves it in the keyboard buffer, and BANDS
    // then takes it from there.
    Session session({tp::kKeyWait, tp::kRetraceBands}, {.keys = {{0.1, kSpace}}});
    const SessionResult result = session.run();
    ASSERT_EQ(result.programs.size(), 2u);
    const ProgramOutcome& wait = result.programs[0];
    const ProgramOutcome& bands = result.programs[1];
    EXPECT_EQ(wait.dosName, "KEYWAIT");
    EXPECT_EQ(bands.dosName, "BANDS");
    // BANDS starts on what KEYWAIT left, DOS's prompt and its own name below.
    for (int cell = 0; cell < 2 * 80; ++cell) {
        EXPECT_EQ(bands.startScreen.cells[cell].character, wait.screen.cells[cell].character) << cell;
        EXPECT_EQ(bands.startScreen.cells[cell].attribute, wait.screen.cells[cell].attribute) << cell;
    }
    EXPECT_EQ(Row(bands.startScreen, 2, 10), "C:\\>BANDS ");
    // The prompt and name are in row 2; the Enter after the name puts the cursor at the start of
    // row 3.
    EXPECT_EQ(bands.startScreen.cursorRow, 3);
    EXPECT_EQ(bands.startScreen.cursorColumn, 0);
    EXPECT_GE(bands.startTime, wait.endTime);
    EXPECT_LT(bands.startTime - wait.endTime, 1'000'000) << "the next name is typed at once, as a batch file would";
    // The key KEYWAIT left waiting is the one BANDS reads: it ends after its first frame.
    EXPECT_LT(bands.endTime - bands.startTime, 50'000'000);
    EXPECT_EQ(bands.exitCode, tp::kRetraceBandsExitCode);
    EXPECT_EQ(result.exitCode, tp::kRetraceBandsExitCode);
    // BANDS, unlike KEYWAIT, removes the key it reads, so the buffer is empty at the end.
    EXPECT_FALSE(session.machine().biosKeyboard().keyAvailable());
    EXPECT_EQ(Row(result.screen, 0, 11), "Bands done.");
}

TEST(Session, TimedCallsAndKeysRunInTheWholeRunsTime) {
    // The first program returns by itself, so the key at 0.3 s ends KEYWAIT and the one at 1.0 s
    // is left for runPrompt().
    Session session({tp::kReturnsWithoutTerminate, tp::kKeyWait},
                    {.keys = {{0.3, kSpace}, {1.0, kSpace}}, .promptAtEnd = true});
    std::string seen;
    // Times count from the machine's start, not from each program's: at 0.2 s the first program is
    // long over. Its prompt, its line and a blank line fill rows 0 to 2, which puts the second
    // name in row 3.
    session.at(0.2, [&seen](pc::Machine& m) { seen = Row(m.vga().textScreen(), 3, 11); });
    session.at(5.0, [](pc::Machine&) {});
    const SessionResult result = session.run();
    EXPECT_EQ(seen, "C:\\>KEYWAIT") << "a call during the second program";
    EXPECT_EQ(result.unreachedTimes, std::vector<double>{5.0});
    ASSERT_EQ(result.programs.size(), 2u);
    EXPECT_NEAR(result.endSeconds(), 0.3, 0.02);
    // With promptAtEnd the result shows DOS's prompt, and waiting at it writes no second one.
    // RETURNS ended its line, so DOS's CR LF leaves a blank one before the prompt.
    EXPECT_EQ(Row(result.screen, 1, 10), "returning ");
    EXPECT_EQ(Row(result.screen, 2, 5), std::string(5, ' '));
    EXPECT_EQ(Row(result.screen, 4, 11), "Press a key");
    // With promptAtEnd the result shows DOS's prompt, and waiting at it writes no second one.
    EXPECT_EQ(Row(result.screen, 5, 5), "C:\\> ");
    // The program's own screen is taken before DOS writes the final prompt, the result's screen
    // after it.
    EXPECT_EQ(Row(result.programs[1].screen, 5, 5), std::string(5, ' ')) << "the program's own screen";
    session.runPrompt();  // until the key at 1 s
    EXPECT_EQ(session.machine().vga().textScreen().cursorRow, 5);
}

// The runner's headless path: exit status and messages.
struct RunOutcome {
    int status = 0;
    // Everything written to stderr during the call, so a comparison with the whole text also shows
    // that no other message was printed.
    std::string err;
};

// Puts the program name and --headless in front, as argv[0] and argv[1]. The strings are only
// pointed to, so the caller's must live until the call returns.
RunOutcome Headless(const ProgramDescription& program, std::vector<const char*> args) {
    args.insert(args.begin(), {"prog", "--headless"});
    ::testing::internal::CaptureStderr();
    const int status = ProgramMain(static_cast<int>(args.size()), const_cast<char**>(args.data()), program);
    return RunOutcome{status, ::testing::internal::GetCapturedStderr()};
}

RunOutcome Headless(const ProgramInfo& program, std::vector<const char*> args) {
    return Headless(DescribeProgram("prog", program), std::move(args));
}

// A run of several programs ends early at a power-off or at a program that
// left a vector changed; the messages name that program.
TEST(HeadlessRunner, ARunOfSeveralProgramsEndsWithItsLastOne) {
    // Starts below ProgramMain, since here the list of programs is given directly. The arguments
    // therefore carry no program name, and "show" is passed separately for the messages.
    const auto run = [](std::vector<ProgramInfo> programs, std::vector<std::string_view> args) {
        args.insert(args.begin(), "--headless");
        const CommandLine line = ParseCommandLine(args);
        EXPECT_EQ(line.action, CommandLine::Action::Run) << line.error;
        ::testing::internal::CaptureStderr();
        const int status = RunPrograms(std::move(programs), line.options, "show");
        return RunOutcome{status, ::testing::internal::GetCapturedStderr()};
    };
    {
        const RunOutcome r = run({tp::kKeyWait, tp::kRetraceBands}, {"--keys", "0.1:space"});
        EXPECT_EQ(r.status, tp::kRetraceBandsExitCode) << r.err;
    }
    {
        // BANDS consumes the first space, so KEYWAIT needs a second one at 0.2 s; without it the
        // run would not end.
        const RunOutcome r = run({tp::kRetraceBands, tp::kKeyWait}, {"--keys", "0.1:space,0.2:space"});
        EXPECT_EQ(r.status, 0) << "the last program's status, not the first's: " << r.err;
    }
    {
        Session session({tp::kReturnsWithoutTerminate, tp::kLeavesVectorsHooked, tp::kKeyWait}, {});
        const SessionResult result = session.run();
        ASSERT_EQ(result.programs.size(), 2u) << "KEYWAIT never starts";
        EXPECT_EQ(result.changedVectors.size(), 2u);
        const RunOutcome r = run({tp::kReturnsWithoutTerminate, tp::kLeavesVectorsHooked, tp::kKeyWait}, {});
        // Status 3 reports vectors left changed; it takes the place of the program's own exit
        // code.
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("*** show: INTERRUPT VECTORS NOT RESTORED at exit of HOOKED (2 changed)"),
                  std::string::npos)
            << r.err;
    }
    {
        // The first program returns at once and the second waits without a key until 0.5 s, so the
        // third is never started.
        Session session({tp::kReturnsWithoutTerminate, tp::kKeyWait, tp::kKeyWait}, {.maxSeconds = 0.5});
        const SessionResult result = session.run();
        ASSERT_EQ(result.programs.size(), 2u);
        EXPECT_EQ(result.end, SessionEnd::TimeLimit);
        EXPECT_EQ(result.endTime, 500'000'000);
        const RunOutcome r = run({tp::kReturnsWithoutTerminate, tp::kKeyWait, tp::kKeyWait}, {"--max-seconds", "0.5"});
        EXPECT_EQ(r.status, 124);
        // With several programs the message ends with the one that was running; for a single
        // program that part is left out, as the next test shows.
        EXPECT_EQ(r.err, "show: powered off at 0.5 s of virtual time (--max-seconds), during KEYWAIT\n");
    }
}

TEST(HeadlessRunner, ExitStatusAndMessages) {
    {
        const RunOutcome r = Headless(tp::kRetraceBands, {"--keys", "0.2:space"});
        EXPECT_EQ(r.status, tp::kRetraceBandsExitCode);
        EXPECT_EQ(r.err, "");
    }
    {
        const RunOutcome r = Headless(tp::kLeavesVectorsHooked, {});
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("INTERRUPT VECTORS NOT RESTORED"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("INT 09h"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("INT 1Ch"), std::string::npos) << r.err;
    }
    {
        const RunOutcome r = Headless(tp::kKeyWait, {"--max-seconds", "0.25"});
        EXPECT_EQ(r.status, 124);
        EXPECT_EQ(r.err, "prog: powered off at 0.25 s of virtual time (--max-seconds)\n");
    }
    {
        // The 'a' ends the program at about 0.1 s, so the screenshot time of 2 s is never reached.
        // That alone turns the exit code 0 of KEYWAIT into status 1.
        const RunOutcome r = Headless(tp::kKeyWait, {"--keys", "0.1:a", "--screenshot", "2:never.png"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("screenshot at 2 s not taken"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("never.png"));
    }
}

TEST(HeadlessRunner, ProgramOptionsOnlyForTheProgramsThatDeclareThem) {
    {
        const RunOutcome r = Headless(tp::kKeyWait, {"--content", "showcase"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "prog: unknown option '--content'\n");
    }
    {
        const RunOutcome r = Headless(tp::kKeyWait, {"--programs", "intro"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "prog: unknown option '--programs'\n");
    }
    // A program with one declared option. make() accepts "keywait" or no value at all, and throws
    // for another name; the text of the exception becomes the message, with status 2 like other
    // command-line errors.
    const ProgramDescription withSets{.name = "prog",
                                      .options = {{"content", "NAME", "a set name", "the set"}},
                                      .make = [](const ProgramOptionValues& values) {
                                          const auto set = values.find("content");
                                          if (set != values.end() && set->second != "keywait") {
                                              throw std::runtime_error(set->second + ": no such content set");
                                          }
                                          return std::vector<ProgramInfo>{tp::kKeyWait};
                                      }};
    {
        const RunOutcome r = Headless(withSets, {"--content"});
        EXPECT_EQ(r.status, 2);
        // The wording "a set name" comes from the option's declaration above.
        EXPECT_EQ(r.err, "prog: --content needs a set name\n");
    }
    {
        const RunOutcome r = Headless(withSets, {"--content", "other"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "prog: other: no such content set\n");
    }
    {
        const RunOutcome r = Headless(withSets, {"--content", "keywait", "--keys", "0.1:space"});
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(HeadlessRunner, TextDumpOfTheEndScreen) {
    const auto file = std::filesystem::temp_directory_path() / ("xp_dump_" + std::to_string(::getpid()) + ".txt");
    // Holds the characters that name.c_str() points to below; a temporary string would be gone
    // before the runner reads its arguments.
    const std::string name = file.string();
    const RunOutcome r = Headless(tp::kKeyWait, {"--keys", "0.1:space", "--text-dump", name.c_str()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(file);
    // Four header lines, 25 rows of characters, the "attributes" line and 25 rows of attributes: 4
    // + 25 + 1 + 25 = 55.
    ASSERT_EQ(lines.size(), 55u);
    EXPECT_EQ(lines[0], "xp-text-dump 1");
    EXPECT_EQ(lines[1], "mode 03");
    // The dump counts from 1: cursorRow 1 and cursorColumn 11 on the machine become row 2, column
    // 12.
    EXPECT_EQ(lines[2], "cursor row 2 column 12 visible");
    EXPECT_EQ(lines[3], "characters");
    // 11 characters and 69 blanks: rows are written at their full 80 columns, trailing blanks
    // included.
    EXPECT_EQ(lines[4], "C:\\>KEYWAIT" + std::string(69, ' '));
    EXPECT_EQ(lines[5].substr(0, 12), "Press a key ");
    EXPECT_EQ(lines[29], "attributes");
    EXPECT_EQ(lines[30].substr(0, 8), "07 07 07");
}

}  // namespace
}  // namespace host
