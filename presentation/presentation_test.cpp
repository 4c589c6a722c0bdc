// The whole presentation on one boot, headless, with scripted keys: what each
// program finds on the machine the one before left, what the user sees at the
// end, and what one WAV of the whole run holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/run/session.h"
#include "pc/bios_keyboard.h"
#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/vga.h"
#include "pc/vga_renderer.h"
#include "presentation/description.h"
#include "programs/registry.h"

namespace presentation {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kEscape = 0x01, kSpace = 0x39;
constexpr std::uint16_t kSpaceKey = 0x3920;  // scan code and ASCII, as INT 16h hands it out
constexpr double kSampleRate = pc::Mixer::kSampleRate;

// Escape ends each of the intro's scenes and its closing waits for the voice;
// a key ends the scroller once its tune is playing (its script pauses for a
// while, and the fade-out plays on), then one the end screen after a few
// seconds of its picture.
constexpr double kIntroScene1Key = 3, kIntroScene2Key = 8, kScrollerKey = 17, kEndScreenKey = 26;
const std::vector<host::ScriptedKey> kKeys{
    {kIntroScene1Key, kEscape}, {kIntroScene2Key, kEscape}, {kScrollerKey, kSpace}, {kEndScreenKey, kSpace}};
const char* const kKeysOption = "3:esc,8:esc,17:space,26:space";

double Seconds(pc::Nanoseconds t) { return static_cast<double>(t) / 1e9; }

std::string RowText(const pc::TextScreen& screen, int row, int length = 80) {
    std::string text;
    for (int c = 0; c < length; ++c) text += static_cast<char>(screen.cells[row * 80 + c].character);
    return text;
}

// The programs the presentation runs for `--programs list`.
std::vector<host::ProgramInfo> Programs(std::string_view list) {
    return programs::Find("presentation").make({{"programs", std::string(list)}});
}

// The three programs the presentation may run.
std::span<const host::ProgramDescription> Singles() { return programs::All().first(3); }

// Renders the display at two vertical retraces after the program starts.
class DisplayRecorder final : public pc::RetraceListener {
public:
    DisplayRecorder(pc::Machine& machine, std::uint64_t earlyFrame, std::uint64_t lateFrame)
        : machine_(machine), early_(earlyFrame), late_(lateFrame) {}
    void start() {
        first_ = machine_.vga().frameNumber();
        attached_ = machine_.vga().attachRetraceListener(*this);
    }
    void stop() { attached_.detach(); }
    void onRetrace() override {
        const std::uint64_t frame = machine_.vga().frameNumber() - first_;
        if (frame == early_ || frame == late_) {
            pc::RgbFrame& out = *(frame == early_ ? early : late);
            pc::RenderDisplay(machine_.vga(), static_cast<std::int64_t>(machine_.vga().frameNumber()), out);
            (frame == early_ ? earlyScreen : lateScreen) = machine_.vga().textScreen();
        }
    }
    std::unique_ptr<pc::RgbFrame> early = std::make_unique<pc::RgbFrame>();
    std::unique_ptr<pc::RgbFrame> late = std::make_unique<pc::RgbFrame>();
    pc::TextScreen earlyScreen{}, lateScreen{};

private:
    pc::Machine& machine_;
    std::uint64_t early_, late_, first_ = 0;
    pc::Attachment attached_;
};

// Lit dots of a 720 x 400 text display in each character row, leaving out one cell.
std::vector<int> LitDotsPerRow(const pc::RgbFrame& frame, int skipRow, int skipColumn) {
    std::vector<int> lit(25, 0);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (y / 16 == skipRow && x / 9 == skipColumn) continue;
            if (frame.pixels[static_cast<std::size_t>(y * frame.width + x)] != 0)
                ++lit[static_cast<std::size_t>(y / 16)];
        }
    }
    return lit;
}

struct MemoryAudio final : pc::AudioSink {
    std::vector<std::int16_t> samples;
    void consume(const std::int16_t* s, std::size_t frames) override { samples.insert(samples.end(), s, s + frames); }
};

// The default presentation, once for all tests: through the session (what
// each program found) and through the command line (what a user gets).
class WholePresentation : public ::testing::Test {
protected:
    struct Run {
        host::SessionResult result;
        std::optional<std::uint16_t> keyWaitingAtTheEnd;
        std::unique_ptr<DisplayRecorder> slide;
        int status = -1;
        std::string err;
        std::vector<std::string> dump;
        std::vector<std::int16_t> wav;
        bool screenshotWritten = false;
    };

    static void SetUpTestSuite() {
        run_ = new Run;
        std::vector<host::ProgramInfo> programs = Programs("intro,scroller,endpic");
        ASSERT_EQ(programs.size(), 3u);
        // The scroller's text effect, watched from its start: the display at
        // its first frame and half a second into the slide.
        const host::ProgramRun scroller = programs[1].run;
        DisplayRecorder* slide = nullptr;
        programs[1].run = [&slide, scroller](pc::Machine& m) {
            slide->start();
            scroller(m);
        };
        host::Session session(programs, {.keys = kKeys, .maxSeconds = 60, .promptAtEnd = true});
        run_->slide = std::make_unique<DisplayRecorder>(session.machine(), 1, 35);
        slide = run_->slide.get();
        run_->result = session.run();
        slide->stop();
        run_->keyWaitingAtTheEnd = session.machine().biosKeyboard().keyAvailable();

        const fs::path dir = fs::temp_directory_path() / ("xp_presentation_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string dump = (dir / "end.txt").string(), wav = (dir / "all.wav").string();
        const std::string shot = "24:" + (dir / "end.png").string();
        std::vector<const char*> args{"presentation", "--headless", "--keys",    kKeysOption,    "--text-dump",
                                      dump.c_str(),   "--wav",      wav.c_str(), "--screenshot", shot.c_str()};
        ::testing::internal::CaptureStderr();
        run_->status = programs::Main(static_cast<int>(args.size()), const_cast<char**>(args.data()), "presentation");
        run_->err = ::testing::internal::GetCapturedStderr();
        std::ifstream dumpFile(dump);
        for (std::string line; std::getline(dumpFile, line);) run_->dump.push_back(line);
        std::ifstream wavFile(wav, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(wavFile), std::istreambuf_iterator<char>()};
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
            run_->wav.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                          static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        }
        run_->screenshotWritten = fs::exists(dir / "end.png");
        fs::remove_all(dir);
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }

    static const host::ProgramOutcome& program(std::size_t i) { return run_->result.programs.at(i); }
    // RMS of the WAV between two times in seconds.
    static double Rms(double from, double to) {
        const auto begin = static_cast<std::size_t>(from * kSampleRate),
                   end = static_cast<std::size_t>(to * kSampleRate);
        double sum = 0;
        for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(run_->wav.at(i)) * run_->wav.at(i);
        return std::sqrt(sum / static_cast<double>(end - begin));
    }

    static Run* run_;
};
WholePresentation::Run* WholePresentation::run_ = nullptr;

TEST_F(WholePresentation, RunsAllThreeToTheirEndsAndEndsAtThePromptBelowTheEndScreen) {
    const host::SessionResult& result = run_->result;
    ASSERT_EQ(result.programs.size(), 3u);
    const char* const names[] = {"INTRO", "SCROLLER", "ENDPIC"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(program(i).dosName, names[i]);
        EXPECT_EQ(program(i).end, host::SessionEnd::Exited) << names[i];
        EXPECT_EQ(program(i).exitCode, 0) << names[i];
        EXPECT_TRUE(program(i).changedVectors.empty()) << names[i];
        EXPECT_EQ(program(i).videoMode, 0x03) << names[i];
        if (i > 0) {
            EXPECT_LT(Seconds(program(i).startTime - program(i - 1).endTime), 0.001) << names[i];
        }
    }
    // Each key fell in the program it was meant for.
    EXPECT_GT(Seconds(program(0).endTime), kIntroScene2Key);
    EXPECT_LT(Seconds(program(1).startTime), kScrollerKey);
    EXPECT_GT(Seconds(program(1).endTime), kScrollerKey);
    EXPECT_LT(Seconds(program(2).startTime), kEndScreenKey - 3);

    // The command line: status 0, nothing on stderr, the end screen with DOS's prompt below it.
    EXPECT_EQ(run_->status, 0);
    EXPECT_EQ(run_->err, "");
    ASSERT_EQ(run_->dump.size(), 55u);
    EXPECT_EQ(run_->dump[2], "cursor row 3 column 5 visible");
    EXPECT_EQ(run_->dump[4].substr(0, 29), "Graphx & Coding By Pembrivox ");
    EXPECT_EQ(run_->dump[5], std::string(80, ' ')) << "the sweep cleared the first column";
    EXPECT_EQ(run_->dump[6].substr(0, 5), "C:\\> ");
    EXPECT_EQ(RowText(result.screen, 2, 5), "C:\\> ");
    EXPECT_TRUE(run_->screenshotWritten) << "a screenshot in the end screen's time";
}

TEST_F(WholePresentation, TheScrollerStartsFromTheTextScreenTheIntroLeftWithThePromptLines) {
    const host::ProgramOutcome& intro = program(0);
    const host::ProgramOutcome& scroller = program(1);
    // What the intro left (its text mode cleared the page), DOS's prompt on the
    // next line and the scroller's name typed at it, the cursor below.
    pc::TextScreen expected = intro.screen;
    const int promptRow = intro.screen.cursorRow + 1;
    const std::string line = "C:\\>SCROLLER";
    for (std::size_t c = 0; c < line.size(); ++c) {
        expected.cells[static_cast<std::size_t>(promptRow * 80) + c].character = static_cast<std::uint8_t>(line[c]);
    }
    expected.cursorRow = promptRow + 1;
    expected.cursorColumn = 0;
    ASSERT_EQ(promptRow, 1);
    EXPECT_EQ(RowText(intro.screen, 0), std::string(80, ' '));
    for (std::size_t cell = 0; cell < expected.cells.size(); ++cell) {
        EXPECT_EQ(scroller.startScreen.cells[cell].character, expected.cells[cell].character) << cell;
        EXPECT_EQ(scroller.startScreen.cells[cell].attribute, expected.cells[cell].attribute) << cell;
    }
    EXPECT_EQ(scroller.startScreen.cursorRow, expected.cursorRow);
    EXPECT_EQ(scroller.startScreen.cursorColumn, expected.cursorColumn);

    // Its text effect slides the letters of that very page: the text stays,
    // the dots of the prompt line move right and fall off, nothing else shows.
    const DisplayRecorder& slide = *run_->slide;
    for (const pc::TextScreen* seen : {&slide.earlyScreen, &slide.lateScreen}) {
        EXPECT_EQ(RowText(*seen, promptRow, 12), line);
    }
    const std::vector<int> early = LitDotsPerRow(*slide.early, expected.cursorRow, 0);
    const std::vector<int> late = LitDotsPerRow(*slide.late, expected.cursorRow, 0);
    EXPECT_GT(early[static_cast<std::size_t>(promptRow)], 200);
    EXPECT_GT(late[static_cast<std::size_t>(promptRow)], 0);
    EXPECT_LT(late[static_cast<std::size_t>(promptRow)], early[static_cast<std::size_t>(promptRow)]);
    for (std::size_t row = 0; row < 25; ++row) {
        if (row == static_cast<std::size_t>(promptRow)) continue;
        EXPECT_EQ(early[row], 0) << row;
        EXPECT_EQ(late[row], 0) << row;
    }
}

TEST_F(WholePresentation, OneWavHoldsTheIntrosMusicTheScrollersTuneAndSilenceAtTheEndScreen) {
    const double end = Seconds(run_->result.endTime);
    EXPECT_NEAR(static_cast<double>(run_->wav.size()) / kSampleRate, end, 0.01) << "one file, the whole run";
    // The intro: its song throughout, every half second.
    for (double t = 0.5; t + 0.5 < Seconds(program(0).endTime); t += 0.5) EXPECT_GT(Rms(t, t + 0.5), 1000) << t;
    // The scroller: the FM notes the intro keyed off die away, then the tune
    // its script starts on the speaker plays until the key.
    const double scroller = Seconds(program(1).startTime);
    EXPECT_LT(Rms(scroller + 3.5, scroller + 3.9), 100);
    EXPECT_GT(Rms(scroller + 5, kScrollerKey), 1000);
    // The end screen waits for its key in silence.
    EXPECT_LT(Rms(Seconds(program(2).startTime) + 0.5, kEndScreenKey), 4);
}

TEST_F(WholePresentation, TheEndScreensKeyIsStillWaitingAtTheFinalPrompt) {
    // The intro empties the buffer before it exits and the scroller reads its
    // key; the end screen only tests for one, so its key stays, as it would
    // for DOS to read at the prompt.
    EXPECT_EQ(run_->keyWaitingAtTheEnd, kSpaceKey);
}

// A key one program leaves in the BIOS buffer is the next one's: the end
// screen's key, left waiting, ends the scroller after its first frame.
TEST(Presentation, AKeyLeftInTheBufferIsSeenByTheNextProgram) {
    std::vector<host::ProgramInfo> programs = Programs("endpic,scroller");
    std::optional<std::uint16_t> waitingAtStart;
    const host::ProgramRun scroller = programs[1].run;
    programs[1].run = [&](pc::Machine& m) {
        waitingAtStart = m.biosKeyboard().keyAvailable();
        scroller(m);
    };
    host::Session session(programs, {.keys = {{1.0, kSpace}}, .maxSeconds = 30});
    const host::SessionResult result = session.run();
    ASSERT_EQ(result.programs.size(), 2u);
    EXPECT_EQ(waitingAtStart, kSpaceKey);
    EXPECT_EQ(result.end, host::SessionEnd::Exited) << "no second key was needed";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(session.machine().biosKeyboard().keyAvailable()) << "the scroller read it";
    // As long as the scroller alone with a key pressed as it starts: its
    // effects, one frame, the fade-out.
    host::Session alone(Programs("scroller"), {.keys = {{0.0, kSpace}}, .maxSeconds = 30});
    const host::SessionResult aloneResult = alone.run();
    EXPECT_NEAR(Seconds(result.programs[1].endTime - result.programs[1].startTime), aloneResult.endSeconds(), 0.1)
        << "the slide's delays count timer ticks, whose phase differs";
}

TEST(Presentation, ProgramListsAsGiven) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> names;  // empty: refused
        std::string_view error = {};
    };
    const Case cases[] = {
        {"intro,scroller,endpic", {"INTRO", "SCROLLER", "ENDPIC"}},
        {"intro,endpic", {"INTRO", "ENDPIC"}},
        {"ENDPIC,Endpic", {"ENDPIC", "ENDPIC"}},
        {"scroller", {"SCROLLER"}},
        {"intro,,endpic", {}, "an empty name in the list (the programs are intro,scroller,endpic)"},
        {"intro,", {}, "an empty name in the list (the programs are intro,scroller,endpic)"},
        {"intro,edit", {}, "unknown program 'edit' (the programs are intro,scroller,endpic)"},
        {"intro, endpic", {"INTRO", "ENDPIC"}},
        {"intro,scroler",
         {},
         "unknown program 'scroler' (did you mean 'scroller'?) (the programs are intro,scroller,endpic)"},
    };
    for (const Case& c : cases) {
        const ProgramList list = ParseProgramList(c.text, Singles());
        EXPECT_EQ(list.error, c.error) << c.text;
        std::vector<std::string_view> names;
        for (const host::ProgramInfo& p : list.programs) names.push_back(p.dosName);
        EXPECT_EQ(names, c.names) << c.text;
    }
    EXPECT_EQ(DefaultProgramList(Singles()), "intro,scroller,endpic");
}

struct Outcome {
    int status = 0;
    std::string out, err;
};

Outcome Main(std::vector<const char*> args) {
    args.insert(args.begin(), "presentation");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = programs::Main(static_cast<int>(args.size()), const_cast<char**>(args.data()), "presentation");
    return {status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

TEST(Presentation, CommandLine) {
    {
        const Outcome o = Main({"--help"});
        EXPECT_EQ(o.status, 0);
        EXPECT_TRUE(o.out.starts_with("Usage: presentation [--programs NAME[,NAME...]] [OPTION]...\n")) << o.out;
        for (const char* part : {"--programs NAME,...      the programs in this order (default: intro,scroller,endpic)",
                                 "--keys T:KEY", "--wav FILE", "default: showcase", "last program run"}) {
            EXPECT_NE(o.out.find(part), std::string::npos) << part;
        }
    }
    {
        const Outcome o = Main({"--headless", "--programs", "intro,dir"});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "presentation: --programs: unknown program 'dir' (the programs are intro,scroller,endpic)\n");
    }
    {
        const Outcome o = Main({"--headless", "--programs", "scroller", "--content", "./no-such-set"});
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("no-such-set"), std::string::npos) << o.err;
    }
    {
        const Outcome o = Main({"--headless", "--programs", "intro,endpic", "--content", "showcase"});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, "presentation: --content: none of these programs has content sets\n");
    }
    {
        // Cut off during the scroller: the presentation ends there, with the time limit's status.
        const Outcome o =
            Main({"--headless", "--programs", "endpic,scroller,endpic", "--keys", "1:space", "--max-seconds", "2"});
        EXPECT_EQ(o.status, 124);
        EXPECT_EQ(o.err, "presentation: powered off at 2 s of virtual time (--max-seconds), during SCROLLER\n");
    }
}

}  // namespace
}  // namespace presentation
