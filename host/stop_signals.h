// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE during a run: instead of
// killing the process, they power the virtual machine off at its next
// millisecond, so that the run's outputs are finished as at a time limit
// (or removed when they cannot be) and the status tells the signal. The
// handlers restart no call: an open of a FIFO that has no reader returns
// instead of blocking on. A second SIGINT, SIGTERM, SIGHUP or SIGQUIT kills
// as usual (the impatient user's way out); SIGPIPE, which every write to a
// closed pipe raises again, never does. A signal the process was started
// ignoring (nohup, a background job of a script) stays ignored.
#pragma once

#include <array>
#include <csignal>

#include "pc/machine.h"
#include "pc/scheduler.h"

namespace host {

class StopSignals final : public pc::TimedEvent {
public:
    static constexpr pc::Nanoseconds kCheckPeriodNs = 1'000'000;
    static constexpr std::array<int, 5> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

    // Installs the handlers; the destructor puts the previous ones back.
    StopSignals();
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Checks for a signal every millisecond of the machine's virtual time.
    void watch(pc::Machine& machine);
    void fire(pc::Nanoseconds due) override;

    // The first signal that arrived, or 0.
    int received() const;

    // "SIGTERM".
    static const char* Name(int signal);

private:
    pc::Machine* machine_ = nullptr;
    std::array<struct sigaction, kSignals.size()> previous_{};
};

}  // namespace host
