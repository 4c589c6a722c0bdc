// What a run leaves besides the screen: screenshots, the text dump, the WAV
// and FM captures, the messages on stderr and the exit status. Shared by the
// headless runner and the window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "host/session.h"

namespace host {

class WavWriter;

// Exit status of a run: 3 when vectors were left changed, 124 at the time
// limit, 1 when an output failed, 0 when the host powered off, else the
// program's exit code.
int ExitStatus(const SessionResult& result, bool outputsWritten);

// One line per changed vector: "08h was F000:FEA5, now 1000:0100".
std::string DescribeVectorChanges(const SessionResult& result);

class RunOutputs {
public:
    RunOutputs(std::string_view programName, const HostOptions& options);
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // The WAV writer, when --wav asks for one (nullptr otherwise); false with
    // a message on stderr when the file cannot be created.
    bool open(SessionOptions& session);
    // open(), then the session of the run; nullptr, with the exit status in
    // `status` and a message on stderr, when an output cannot be created or
    // the FM core is unknown.
    std::unique_ptr<Session> startSession(const std::vector<ProgramInfo>& programs, SessionOptions& session,
                                          int& status);
    // Schedules the screenshots.
    void schedule(Session& session) const;
    // Writes the text dump, the DRO file and the WAV; reports on stderr;
    // returns the exit status.
    int finish(Session& session, const SessionResult& result);

private:
    void error(const std::string& message) const;

    std::string name_;
    const HostOptions& options_;
    std::unique_ptr<WavWriter> wav_;
};

}  // namespace host
