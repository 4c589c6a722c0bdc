/*
 * Runs programs one after another on a single virtual machine, with keys and calls timed on its
 * clock, and gathers how each ended. The constructor builds the machine, attaches the sound and
 * powers it on; at() adds timed calls until run() starts the script. The script is one scheduler
 * event that moves through a sorted list and is re-armed for the next entry. Programs end by
 * returning or by an exception, which runProgram() turns into a ProgramOutcome; run() makes the
 * SessionResult from the last of them. runPrompt() is for the time after that, when only scripted
 * keys still act.
 */
#include "host/run/session.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/mixer.h"
#include "pc/opl.h"
#include "pc/scheduler.h"

namespace host {
namespace {

pc::Nanoseconds ToNanoseconds(double seconds) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(seconds >= 0 && seconds <= kMaxScriptSeconds)) {
        throw std::out_of_range("a time of " + std::to_string(seconds) + " s is beyond the virtual clock");
    }
    return static_cast<pc::Nanoseconds>(std::llround(seconds * static_cast<double>(pc::kNanosecondsPerSecond)));
}

// The options can only take a card away: a profile without one stays without it.
pc::MachineProfile ProfileFor(const SessionOptions& options) {
    pc::MachineProfile profile = options.profile;
    profile.hasAdlib = profile.hasAdlib && options.adlib;
    profile.hasSoundBlaster = profile.hasSoundBlaster && options.soundBlaster;
    return profile;
}

}  // namespace

// The scripted input and the timed calls: one timed event that fires at the
// next of them, in time order (ties in the order they were set up).
class Session::Script final : public pc::TimedEvent {
public:
    explicit Script(Session& session) : session_(session) {}

    // A key becomes two actions, the release a fixed hold after the press. start() sorts them in
    // among the others, so the holds of different keys may overlap.
    void addKey(const ScriptedKey& key) {
        const pc::Nanoseconds press = ToNanoseconds(key.seconds);
        add(Action{press, Action::Kind::Press, key.makeCode, key.extended, 0});
        add(Action{press + kScriptedKeyHoldNs, Action::Kind::Release, key.makeCode, key.extended, 0});
    }
    void addCall(double seconds, std::function<void(pc::Machine&)> call) {
        calls_.push_back(std::move(call));
        // The action holds an index into calls_, taken after the push: the first call gets 1 - 1 =
        // 0.
        add(Action{ToNanoseconds(seconds), Action::Kind::Call, 0, false, calls_.size() - 1});
    }

    // Everything must have been added by now, since a later action would stand unsorted at the end
    // of the list.
    void start() {
        std::stable_sort(actions_.begin(), actions_.end(),
                         [](const Action& a, const Action& b) { return a.time < b.time; });
        next_ = 0;
        arm();
    }

    void fire(pc::Nanoseconds) override {
        pc::Machine& machine = *session_.machine_;
        // Everything due now runs; a call may itself let time pass.
        while (next_ < actions_.size() && actions_[next_].time <= machine.now()) {
            // Copied and stepped past before it acts, so an action whose call throws is not run a
            // second time.
            const Action action = actions_[next_++];
            switch (action.kind) {
                case Action::Kind::Press:
                    machine.keyboard().pressKey(action.makeCode, action.extended);
                    break;
                case Action::Kind::Release:
                    machine.keyboard().releaseKey(action.makeCode, action.extended);
                    break;
                case Action::Kind::Call:
                    if (callsOpen_) calls_[action.call](machine);
                    break;
            }
        }
        arm();
    }

    // The time limit has come: the calls set for this very instant still run
    // (a screenshot at the limit is taken).
    void runCallsDueNow() {
        // Keys due now are passed over without effect. Moving next_ on also keeps the calls run
        // here out of unreachedCallTimes().
        const pc::Nanoseconds now = session_.machine_->now();
        for (; next_ < actions_.size() && actions_[next_].time <= now; ++next_) {
            if (actions_[next_].kind == Action::Kind::Call && callsOpen_)
                calls_[actions_[next_].call](*session_.machine_);
        }
    }

    // The program has ended: what is left of the script is keys only (the
    // timed calls and screenshots belong to the program's run).
    void closeCalls() { callsOpen_ = false; }

    std::vector<double> unreachedCallTimes() const {
        std::vector<double> times;
        for (std::size_t i = next_; i < actions_.size(); ++i) {
            if (actions_[i].kind == Action::Kind::Call) times.push_back(static_cast<double>(actions_[i].time) / 1e9);
        }
        return times;
    }

private:
    struct Action {
        enum class Kind { Press, Release, Call };
        pc::Nanoseconds time = 0;
        Kind kind = Kind::Call;
        std::uint8_t makeCode = 0;
        bool extended = false;
        std::size_t call = 0;
    };

    void add(const Action& action) { actions_.push_back(action); }
    void arm() {
        // A time already past is raised to now, so the event is never due before the clock; with
        // nothing left it is never due.
        due = next_ < actions_.size() ? std::max(actions_[next_].time, session_.machine_->now()) : pc::kNever;
    }

    Session& session_;
    std::vector<Action> actions_;
    std::vector<std::function<void(pc::Machine&)>> calls_;
    std::size_t next_ = 0;
    bool callsOpen_ = true;
};

Session::Session(const ProgramInfo& program, SessionOptions options)
    : Session(std::vector<ProgramInfo>{program}, std::move(options)) {}

Session::Session(std::vector<ProgramInfo> programs, SessionOptions options)
    : programs_(std::move(programs)),
      options_(std::move(options)),
      machine_(std::make_unique<pc::Machine>(ProfileFor(options_))),
      shell_(*machine_),
      script_(std::make_unique<Script>(*this)) {
    if (programs_.empty()) throw std::invalid_argument("no program to run");
    pc::Machine& m = *machine_;
    // Tested even when the machine has no FM chip, so a wrong name is refused whatever the sound
    // options are.
    if (!options_.oplCore.empty() && !pc::OplCoreNamed(options_.oplCore)) {
        throw std::invalid_argument("unknown FM core '" + options_.oplCore + "'");
    }
    if (pc::Opl* fm = m.opl()) {
        if (!options_.oplCore.empty()) fm->setCore(options_.oplCore);
        fm->setCaptureEnabled(options_.captureOpl);
    }
    // Attached before powerOn(), so the sink is in place when the machine starts.
    if (options_.audio != nullptr) audio_ = m.mixer().attachSink(*options_.audio);
    m.powerOn();
    m.dos().setCurrentDirectory(options_.workingDirectory);
    if (options_.maxSeconds > 0) m.setTimeLimit(ToNanoseconds(options_.maxSeconds));
    m.scheduler().add(*script_);
    for (const ScriptedKey& key : options_.keys) script_->addKey(key);
}

Session::~Session() = default;

void Session::at(double seconds, std::function<void(pc::Machine&)> call) {
    if (ran_) throw std::logic_error("Session::at after run()");
    script_->addCall(seconds, std::move(call));
}

// Only ProgramExit and PowerOff are taken as ways to end; another exception passes through to the
// caller of run(). The screen, mode and time are read after either, so they show the machine as
// the program left it.
ProgramOutcome Session::runProgram(const ProgramInfo& program) {
    pc::Machine& m = *machine_;
    ProgramOutcome outcome;
    outcome.dosName = program.dosName;
    bool started = false;
    try {
        // DOS's own prompt and echo are not the program's doing: not traced.
        traced_.detach();
        // Typing the command lets the script and the time limit act already, so the power may go
        // before `started` is set.
        shell_.typeCommand(program.dosName);
        if (options_.observer != nullptr) traced_ = m.attachObserver(*options_.observer);
        shell_.startProgram();
        outcome.startScreen = m.vga().textScreen();
        outcome.startTime = m.now();
        started = true;
        if (options_.shownWords != nullptr && program.runTellingWords) {
            program.runTellingWords(m, *options_.shownWords);
        } else {
            program.run(m);
        }
        outcome.exitCode = 0;
    } catch (const pc::ProgramExit& exit) {
        outcome.exitCode = exit.code;
    } catch (const pc::PowerOff& off) {
        outcome.end = off.reason == pc::PowerOff::Reason::TimeLimit ? SessionEnd::TimeLimit : SessionEnd::PowerOff;
        if (outcome.end == SessionEnd::TimeLimit) script_->runCallsDueNow();
    }
    // Vectors are compared only after an exit of the program's own; one cut off by the power had
    // no chance to restore them.
    if (started && outcome.end == SessionEnd::Exited) outcome.changedVectors = shell_.changedVectors();
    outcome.screen = m.vga().textScreen();
    outcome.videoMode = m.vga().biosMode();
    outcome.endTime = m.now();
    return outcome;
}

SessionResult Session::run() {
    if (ran_) throw std::logic_error("Session::run twice");
    ran_ = true;
    pc::Machine& m = *machine_;
    SessionResult result;
    // Started once for all programs, so the script's times count on one clock that runs through
    // the whole session.
    script_->start();
    for (const ProgramInfo& program : programs_) {
        result.programs.push_back(runProgram(program));
        const ProgramOutcome& last = result.programs.back();
        // A program that left vectors changed ends the series, as the next would run on them. A
        // nonzero exit code does not.
        if (last.end != SessionEnd::Exited || !last.changedVectors.empty()) break;
    }
    const ProgramOutcome& last = result.programs.back();
    result.end = last.end;
    result.exitCode = last.exitCode;
    result.changedVectors = last.changedVectors;
    if (options_.promptAtEnd && last.end == SessionEnd::Exited) shell_.writePrompt();
    traced_.detach();
    audio_.detach();  // the sink has the sound up to the very end
    result.screen = m.vga().textScreen();
    result.videoMode = m.vga().biosMode();
    result.endTime = m.now();
    // Read before runPrompt() can move the script on, and followed by closing the calls, so one
    // reported as unreached does not run later at the prompt.
    result.unreachedTimes = script_->unreachedCallTimes();
    script_->closeCalls();
    result.errors = errors_;
    return result;
}

void Session::runPrompt() {
    shell_.waitAtPrompt();
    machine_->mixer().flush();
}

}  // namespace host
