/*
 * Runs the programs without a window: warns of a run that may not end, starts the session through
 * RunOutputs, runs it and lets RunOutputs finish the files and choose the exit status.
 */
#include <iostream>
#include <memory>
#include <string>

#include "host/endless_run.h"
#include "host/front_ends.h"
#include "host/run_outputs.h"
#include "host/session.h"
#include "host/stop_signals.h"

namespace host {

int RunHeadless(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name) {
    StopSignals signals;
    if (const std::string warning = EndlessRunWarning(programs, options); !warning.empty()) {
        std::cerr << name << ": " << warning << '\n';
    }
    RunOutputs outputs(name, options);
    SessionOptions sessionOptions = ToSessionOptions(options);
    int status = 0;
    const std::unique_ptr<Session> session = outputs.startSession(programs, sessionOptions, status);
    // No session means either a signal came during the start or startSession put its reason in
    // `status`; the signal goes first.
    if (!session) return signals.received() != 0 ? outputs.stoppedBeforeStart(signals.received()) : status;
    outputs.schedule(*session);
    signals.watch(session->machine());
    const SessionResult result = session->run();
    return outputs.finish(*session, result, signals.received());
}

}  // namespace host
