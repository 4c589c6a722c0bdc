// What a run leaves besides the screen: screenshots, the text dump, the WAV
// and FM captures, the messages on stderr and the exit status. Shared by the
// headless runner and the window.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/capture_range.h"
#include "host/run/exit_status.h"
#include "host/run/run_options.h"
#include "host/run/session.h"
#include "pc/attachment.h"

namespace host {

class AudioFileWriter;
class AudioTee;
class OutputAudio;
class VideoCapture;
class FramesDirectory;
class TraceWriter;
class FrameTap;
class CaptionWriter;

class RunOutputs {
public:
    RunOutputs(std::string_view programName, const HostOptions& options);
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // Before the run, every output: 2 (with a message on stderr) for outputs
    // that are refused (two on one file; a screenshot not named .png, an FM
    // capture not named .dro, unless a device; a video not named .mkv or
    // .mp4; an --audio file not named .wav, .flac or .w64), 1 for one that
    // cannot be written (a directory, or its directory missing or unwritable;
    // for --frames a file in the directory's place), else 0. An output that
    // is one of the files the run reads (the settings file, a content file,
    // a file a program opens) is refused too (2).
    int check(const std::vector<ProgramInfo>& programs, const SessionOptions& session) const;
    // The audio files (--wav, --audio) and captures the options ask for;
    // false with a message on stderr when one cannot be created.
    bool open(SessionOptions& session);
    // check(), open(), then the session of the run; nullptr, with the exit status in
    // `status` and a message on stderr, when an output cannot be created or
    // the FM core is unknown.
    std::unique_ptr<Session> startSession(const std::vector<ProgramInfo>& programs, SessionOptions& session,
                                          int& status);
    // Schedules the screenshots, puts the frame and video captures on the
    // display's retrace and, headless, ends the run at --to.
    void schedule(Session& session);
    const CaptureRange& range() const { return range_; }
    // A signal that came while the outputs were opened (a FIFO without a
    // reader blocks its open until one): the message; returns 128 + its number.
    int stoppedBeforeStart(int stopSignal) const;
    // Writes the text dump, the DRO file and the audio files; reports on stderr;
    // returns the exit status. `stopSignal`: the signal (host/run/stop_signals.h)
    // that ended the run, giving status 128 + its number, or 0.
    int finish(Session& session, const SessionResult& result, int stopSignal = 0);

private:
    void error(const std::string& message) const;
    // "; outputs finished: a.wav, b.dro" for the messages of a stopped run.
    std::string writtenFiles(bool written) const;

    std::string name_;
    const HostOptions& options_;
    std::unique_ptr<AudioFileWriter> wav_;
    std::unique_ptr<AudioFileWriter> audioFile_;  // --audio
    std::unique_ptr<AudioTee> bothFiles_;
    CaptureRange range_;
    // Before the captures: its pictures stay while their threads, ended by
    // the captures' destructors, still use them.
    std::unique_ptr<FrameTap> tap_;
    std::unique_ptr<VideoCapture> video_;
    std::unique_ptr<OutputAudio> audio_;
    std::unique_ptr<FramesDirectory> frames_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<CaptionWriter> captions_;
    pc::Attachment tapRetraces_;
    pc::Attachment captionRetraces_;
};

}  // namespace host
