// What a run leaves besides the screen: screenshots, the text dump, the WAV
// and FM captures, the messages on stderr and the exit status. Shared by the
// headless runner and the window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/exit_status.h"
#include "host/options.h"
#include "host/session.h"

namespace host {

class AudioFileWriter;
class AudioTee;

class RunOutputs {
public:
    RunOutputs(std::string_view programName, const HostOptions& options);
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // Before the run, every output: 2 (with a message on stderr) for outputs
    // that are refused (two on one file; a screenshot not named .png, an FM
    // capture not named .dro, unless a device; an audio file not named .wav,
    // .flac or .w64), 1 for one that cannot be
    // written (a directory, or its directory missing or unwritable), else 0.
    int check() const;
    // The audio file writers --wav and --audio ask for, as the session's audio
    // sink (nullptr when neither); false with a message on stderr when a file
    // cannot be created.
    bool open(SessionOptions& session);
    // check(), open(), then the session of the run; nullptr, with the exit status in
    // `status` and a message on stderr, when an output cannot be created or
    // the FM core is unknown.
    std::unique_ptr<Session> startSession(const ProgramInfo& program, SessionOptions& session, int& status);
    // Schedules the screenshots.
    void schedule(Session& session) const;
    // Writes the text dump, the DRO file and the audio files; reports on stderr;
    // returns the exit status.
    int finish(Session& session, const SessionResult& result);

private:
    void error(const std::string& message) const;

    std::string name_;
    const HostOptions& options_;
    std::unique_ptr<AudioFileWriter> wav_;
    std::unique_ptr<AudioFileWriter> audio_;
    std::unique_ptr<AudioTee> bothAudio_;
};

}  // namespace host
