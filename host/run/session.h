// One run of a program, or of several one after another, on a fresh virtual
// PC booted once: the DOS shell (pc/dos_shell.h) types the program's name at
// its prompt, the program is called, its exit caught and the shell checks the
// interrupt vectors; the session scripts virtual time around it: keys, timed
// calls, the time limit and where the outputs listen. When a program has
// ended, the shell writes its prompt below what it left, the next program's
// name is typed there and that program starts from exactly that machine:
// screen, BIOS data area, keyboard buffer, vectors. The headless runner, the
// window and the whole-program tests all run programs through it.
//
//   host::Session session(endpic::Info, {.keys = {{2.0, 0x39}}, .maxSeconds = 30});
//   session.at(1.0, [](pc::Machine& m) { EXPECT_EQ(m.vga().biosMode(), 0x13); });
//   session.screenshotAt(1.5, "picture.png");
//   const host::SessionResult result = session.run();
//
//   host::Session presentation({intro, scroller, endpic}, options);
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/capture/screenshot.h"
#include "host/run/program_info.h"
#include "pc/dos_shell.h"
#include "pc/machine.h"
#include "pc/profile.h"
#include "pc/types.h"
#include "pc/vga.h"

namespace pc {
class AudioSink;
class ShownWords;
}  // namespace pc

namespace host {

// A key pressed at `seconds` of virtual time and released 100 ms later.
struct ScriptedKey {
    double seconds = 0;
    std::uint8_t makeCode = 0;  // scan code set 1
    bool extended = false;      // E0h prefix
    bool operator==(const ScriptedKey&) const = default;
};

constexpr pc::Nanoseconds kScriptedKeyHoldNs = 100'000'000;

// The latest virtual time a key, a timed call or the time limit may be set
// for: 9e9 s (285 years), so that a press and its release both fit the
// clock's signed 64-bit nanoseconds. Later times throw std::out_of_range.
constexpr double kMaxScriptSeconds = 9e9;

struct SessionOptions {
    pc::MachineProfile profile = pc::DefaultProfile();
    bool adlib = true;         // false: no AdLib whatever the profile says
    bool soundBlaster = true;  // false: no Sound Blaster whatever the profile says
    std::vector<ScriptedKey> keys{};
    double maxSeconds = 0;  // power off at this virtual time; 0: no limit
    // The run's DOS current directory; empty: the process's working directory.
    std::filesystem::path workingDirectory{};
    std::string oplCore{};  // FM emulator core by name; empty: the default
    bool captureOpl = false;
    pc::AudioSink* audio = nullptr;  // receives the mixed audio of run() (a WAV writer)
    // Sees what the program does to the machine from its start (a trace).
    pc::MachineObserver* observer = nullptr;
    // Told the words the programs draw as pictures, of those that tell them.
    pc::ShownWords* shownWords = nullptr;
    // DOS writes its prompt as soon as the last program has terminated, so
    // that the result's screen shows it (the presentation's end); otherwise
    // only runPrompt() writes it.
    bool promptAtEnd = false;
};

enum class SessionEnd {
    Exited,     // the program terminated (or returned)
    TimeLimit,  // powered off at maxSeconds
    PowerOff,   // the host powered the machine off (window closed)
};

using VectorChange = pc::VectorChange;

// One program's part of the run.
struct ProgramOutcome {
    std::string dosName;
    SessionEnd end = SessionEnd::Exited;
    int exitCode = 0;  // the terminate code; meaningful when end is Exited
    // Vectors not back as they were when the program started (checked when it exited).
    std::vector<VectorChange> changedVectors{};
    pc::TextScreen startScreen{};  // the text page it started on, its name typed at the prompt
    pc::TextScreen screen{};       // the text page as it left it
    std::uint8_t videoMode = 0;    // the BIOS video mode it left
    pc::Nanoseconds startTime = 0, endTime = 0;
};

// The run's end is its last program's: the one that ended it by power-off or
// by leaving a vector changed, else the last of the list.
struct SessionResult {
    SessionEnd end = SessionEnd::Exited;
    int exitCode = 0;  // the last program's terminate code; meaningful when end is Exited
    // Vectors the last program did not give back (checked when it exited).
    std::vector<VectorChange> changedVectors{};
    pc::TextScreen screen{};     // the text page as the last program left it (and the prompt: promptAtEnd)
    std::uint8_t videoMode = 0;  // the BIOS video mode it left
    pc::Nanoseconds endTime = 0;
    // Every program started, in order; the last one is the one described above.
    std::vector<ProgramOutcome> programs{};
    // Timed calls (and screenshots) whose time the run never reached, in seconds.
    std::vector<double> unreachedTimes{};
    // Failures of timed calls, e.g. a screenshot that could not be written.
    std::vector<std::string> errors{};

    bool timedOut() const { return end == SessionEnd::TimeLimit; }
    double endSeconds() const { return static_cast<double>(endTime) / 1e9; }
};

class Session {
public:
    // Throws std::invalid_argument when the options name an unknown FM core
    // (or the list is empty).
    Session(const ProgramInfo& program, SessionOptions options);
    // The programs in this order, on one machine booted once. A program that
    // leaves a vector changed ends the run there: the next one would take
    // interrupts into a program no longer in memory.
    Session(std::vector<ProgramInfo> programs, SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Powered on and ready; the program has not started yet.
    pc::Machine& machine() { return *machine_; }

    // Calls `call` when virtual time reaches `seconds` (set up before run()).
    void at(double seconds, std::function<void(pc::Machine&)> call);
    // A PNG of what the display shows at `seconds`, 1280 x 960 or the mode's own size.
    void screenshotAt(double seconds, std::filesystem::path file, CaptureSize size = CaptureSize::Display);

    const std::vector<ProgramInfo>& programs() const { return programs_; }

    // Boots to the prompt, runs the programs to the last one's end or power-off.
    SessionResult run();

    // After run(): DOS takes over again, writing its prompt below what the
    // program left (keys the program left unread go to its command line);
    // virtual time then goes on until a keystroke DOS would read arrives
    // (Shift, Ctrl or Alt alone, or a combination only the enhanced BIOS
    // functions know, such as Alt+Tab, is none) or the machine is powered
    // off (the host closing its window, the time limit). Scripted keys still
    // arrive; timed calls set for later do not run.
    void runPrompt();

private:
    class Script;
    ProgramOutcome runProgram(const ProgramInfo& program);

    std::vector<ProgramInfo> programs_;
    SessionOptions options_;
    std::unique_ptr<pc::Machine> machine_;
    pc::DosShell shell_;
    std::unique_ptr<Script> script_;
    pc::Attachment audio_;   // options_.audio, until run() ends
    pc::Attachment traced_;  // options_.observer, while a program runs
    std::vector<std::string> errors_;
    bool ran_ = false;
};

}  // namespace host
