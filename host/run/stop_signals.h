// SIGINT and SIGTERM during a headless run: instead of killing the process,
// they power the virtual machine off at its next millisecond, so that the
// run's outputs are finished as at a time limit. A second signal of the same
// kind kills as usual (the handler is one-shot).
#pragma once

#include <csignal>

#include "pc/machine.h"
#include "pc/scheduler.h"

namespace host {

class StopSignals final : public pc::TimedEvent {
public:
    static constexpr pc::Nanoseconds kCheckPeriodNs = 1'000'000;

    // Installs the handlers; the destructor puts the previous ones back.
    StopSignals();
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Checks for a signal every millisecond of the machine's virtual time.
    void watch(pc::Machine& machine);
    void fire(pc::Nanoseconds due) override;

    // The signal that arrived (SIGINT, SIGTERM), or 0.
    int received() const;

private:
    pc::Machine* machine_ = nullptr;
    struct sigaction previousInt_{};
    struct sigaction previousTerm_{};
};

}  // namespace host
