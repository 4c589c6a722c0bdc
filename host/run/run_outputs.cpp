/*
 * Weighs, opens, feeds and finishes the files a run leaves, and turns the run's end into messages
 * and an exit status. startSession() checks the paths, creates the writers, puts bare pointers to
 * them into the SessionOptions and only then builds the Session from those. schedule() must come
 * before the session runs: it sets the timed calls and hangs the captures on the display's
 * retrace. finish() comes after the run and closes each writer, or leaves it unclosed when its
 * output is not to be kept. One CaptureRange in virtual nanoseconds bounds the recordings.
 */
#include "host/run/run_outputs.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/capture/audio_file_writer.h"
#include "host/capture/audio_tee.h"
#include "host/capture/caption_writer.h"
#include "host/capture/dro_writer.h"
#include "host/capture/opl_slice.h"
#include "host/capture/output_audio.h"
#include "host/capture/png_frames_writer.h"
#include "host/capture/retrace_capture.h"
#include "host/capture/text_dump.h"
#include "host/capture/trace_writer.h"
#include "host/capture/video_recording.h"
#include "host/run/run_inputs.h"
#include "host/run/stop_signals.h"
#include "lib/files/output_file.h"
#include "lib/text/ascii.h"
#include "lib/text/printable.h"
#include "lib/text/seconds.h"
#include "pc/opl.h"

namespace host {
namespace {

std::string Shown(const std::filesystem::path& file) { return xp::Printable(file.string(), 240); }

// Rounds to the nearest nanosecond, so a product that falls a hair below a whole number does not
// lose one: 0.2 s is 200,000,000.
pc::Nanoseconds Nanoseconds(double seconds) { return std::llround(seconds * 1e9); }

// The captions on the video's clock: milliseconds from its first frame.
std::vector<SubtitleCue> SubtitlesOf(const std::vector<Cue>& cues, pc::Nanoseconds firstFrame) {
    std::vector<SubtitleCue> subtitles;
    // A cue from before the first frame is moved up to 0; half a millisecond is added to round to
    // the nearest. With the first frame at 10,000,000 ns, 12,600,000 ns gives 3,100,000 /
    // 1,000,000 = 3 ms.
    const auto ms = [&](pc::Nanoseconds t) { return (std::max(t, firstFrame) - firstFrame + 500'000) / 1'000'000; };
    for (const Cue& cue : cues) subtitles.push_back(SubtitleCue{ms(cue.start), ms(cue.end), cue.text});
    return subtitles;
}

}  // namespace

// Keeps a reference to the options, not a copy: the caller's HostOptions must outlive this object.
// A toSeconds of 0 becomes kNever, a range without an end.
RunOutputs::RunOutputs(std::string_view programName, const HostOptions& options)
    : name_(programName),
      options_(options),
      range_{Nanoseconds(options.fromSeconds), options.toSeconds > 0 ? Nanoseconds(options.toSeconds) : pc::kNever} {}

// Defined here because the header only declares the writers' types, and unique_ptr needs them
// complete to delete them.
RunOutputs::~RunOutputs() = default;

void RunOutputs::error(const std::string& message) const { std::cerr << name_ << ": " << message << '\n'; }

// Stops at the first problem, so one message comes out. All the refusals with status 2 are settled
// before the first test that gives status 1, so a command line with both kinds of problem gives 2.
int RunOutputs::check(const std::vector<ProgramInfo>& programs, const SessionOptions& session) const {
    struct Output {
        std::string option;
        std::filesystem::path file;
        std::string_view extension;  // the name it must end in; empty: any
    };
    std::vector<Output> outputs;
    for (const ScreenshotRequest& shot : options_.screenshots) outputs.push_back({"--screenshot", shot.file, ".png"});
    if (!options_.textDump.empty()) outputs.push_back({"--text-dump", options_.textDump, ""});
    if (!options_.wav.empty()) outputs.push_back({"--wav", options_.wav, ""});
    if (!options_.audio.empty()) {
        // Tested here and not by Output's extension, which holds a single ending. Unlike the names
        // tested below, a device is not exempt, since /dev/stdout tells no format. open()
        // dereferences this same lookup and relies on it having succeeded.
        if (!AudioFormatForName(options_.audio)) {
            error("--audio: '" + options_.audio.string() +
                  "' is not named .wav, .flac or .w64 (the name gives the format)");
            return 2;
        }
        outputs.push_back({"--audio", options_.audio, ""});
    }
    if (!options_.oplCapture.empty()) outputs.push_back({"--opl-capture", options_.oplCapture, ".dro"});
    if (!options_.trace.empty()) outputs.push_back({"--trace", options_.trace, ""});
    if (!options_.captions.empty()) outputs.push_back({"--captions", options_.captions, ".vtt"});
    if (!options_.video.empty()) {
        if (!VideoWriter::KnownExtension(options_.video)) {
            error("--video: '" + options_.video.string() +
                  "' is not named .mkv (FFV1 and FLAC), .mp4 (H.264 and AAC), .avi (ZMBV and PCM) or .gif");
            return 2;
        }
        outputs.push_back({"--video", options_.video, ""});
    }
    // The folder stands in the list as the index file inside it, so another output naming that
    // file is caught: --frames shots and --trace shots/frames.tsv collide.
    if (!options_.frames.empty()) outputs.push_back({"--frames", options_.frames / "frames.tsv", ""});
    if (outputs.empty()) return 0;  // nothing to weigh the inputs (and the folder's listing) against

    // Each output's file once, and none of the files the run reads: by
    // identity (device and inode, through links), so a check of thousands of
    // screenshots stays quick.
    std::map<std::string, std::string> inputFiles;  // identity: what it is
    for (const RunInput& input : RunInputs(programs, options_, session.workingDirectory)) {
        if (std::optional<std::string> id = xp::OutputIdentity(input.file)) {
            // An input that is found in any case is kept under its lower-case identity. emplace
            // keeps the first description when two inputs are the same file.
            inputFiles.emplace(input.anyCase ? xp::AsciiLower(*id) : *id, input.what);
        }
    }
    std::map<std::string, std::size_t> outputFiles;  // identity: index in outputs
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        // The ending is compared without regard to case, and not at all for a path that is written
        // directly, such as a device.
        if (!o.extension.empty() && !xp::EndsWithIgnoringAsciiCase(o.file.string(), o.extension) &&
            !xp::WritesDirectly(o.file)) {
            error(o.option + ": '" + Shown(o.file) + "' is not named " + std::string(o.extension) +
                  " (the file would not be what its name says)");
            return 2;
        }
        const std::optional<std::string> id = xp::OutputIdentity(o.file);
        // Without an identity there is nothing to compare; the path is still tested by
        // CheckOutputPath() below.
        if (!id) continue;
        auto input = inputFiles.find(*id);
        // The second look finds the any-case inputs: one with DATA.BIN in its identity was stored
        // with data.bin, so an output naming Data.Bin misses the first time and matches here.
        if (input == inputFiles.end()) input = inputFiles.find(xp::AsciiLower(*id));
        if (input != inputFiles.end()) {
            error(o.option + ": '" + Shown(o.file) + "' is an input of this run (" + input->second +
                  "); an output cannot replace it");
            return 2;
        }
        // When the identity is already there, emplace adds nothing and returns the earlier entry,
        // whose index gives the message the first of the two options.
        const auto [earlier, added] = outputFiles.emplace(*id, i);
        if (!added) {
            error(outputs[earlier->second].option + " and " + o.option + " both name '" + Shown(o.file) +
                  "': one would overwrite the other");
            return 2;
        }
    }
    if (!options_.frames.empty()) {
        // Refused() is a matter of what was asked for (2), Check() of what the file system allows
        // (1).
        if (const std::string problem = FramesDirectory::Refused(options_.frames); !problem.empty()) {
            error("--frames: " + problem);
            return 2;
        }
        if (const std::string problem = FramesDirectory::Check(options_.frames); !problem.empty()) {
            error("--frames: " + problem);
            return 1;
        }
    }
    for (const Output& o : outputs) {
        // The folder has been checked above, and need not exist yet: its frames.tsv would fail
        // here for want of a directory.
        if (o.option == "--frames") continue;
        if (const std::string problem = xp::CheckOutputPath(o.file); !problem.empty()) {
            error(o.option + ": " + problem);
            return 1;
        }
    }
    return 0;
}

// Lists every output asked for, whether or not that one succeeded; `written` only picks the words
// before the list. Empty without outputs, so the caller can append it unconditionally.
std::string RunOutputs::writtenFiles(bool written) const {
    std::string files;
    for (const std::filesystem::path* file : {&options_.wav, &options_.audio, &options_.oplCapture, &options_.textDump,
                                              &options_.video, &options_.frames, &options_.trace, &options_.captions}) {
        if (!file->empty()) files += (files.empty() ? "" : ", ") + file->string();
    }
    for (const ScreenshotRequest& shot : options_.screenshots)
        files += (files.empty() ? "" : ", ") + shot.file.string();
    if (files.empty()) return {};
    return (written ? "; outputs finished: " : "; outputs (not all written): ") + files;
}

// The session gets pointers to writers this object owns, so this object must stay while the
// session uses them. After a failure the writers already made remain in their members until it is
// destroyed.
bool RunOutputs::open(SessionOptions& session) {
    try {
        if (!options_.wav.empty()) wav_ = std::make_unique<AudioFileWriter>(options_.wav, AudioFormat::Wav);
        if (!options_.audio.empty()) {
            audioFile_ = std::make_unique<AudioFileWriter>(options_.audio, *AudioFormatForName(options_.audio));
        }
        if (!options_.video.empty()) {
            // With captions, the video carries them as a subtitle stream too.
            video_ = std::make_unique<VideoCapture>(options_.video, options_.captureSize, range_,
                                                    !options_.captions.empty());
        }
        if (!options_.frames.empty())
            frames_ = std::make_unique<FramesDirectory>(options_.frames, options_.captureSize);
        if (!options_.trace.empty())
            trace_ = std::make_unique<TraceWriter>(options_.trace, options_.traceReads, range_);
    } catch (const std::exception& e) {
        error(e.what());
        return false;
    }
    if (wav_ && audioFile_) bothFiles_ = std::make_unique<AudioTee>(wav_.get(), audioFile_.get());
    // The mixer gets a single sink for the files: the tee when there are two, else the one that
    // exists, else null.
    pc::AudioSink* const files = bothFiles_ ? static_cast<pc::AudioSink*>(bothFiles_.get())
        : wav_                              ? wav_.get()
                                            : audioFile_.get();
    // A video needs the sound even when no audio file is asked for; `files` is null then.
    if (files != nullptr || video_) {
        audio_ = std::make_unique<OutputAudio>(range_, files, video_.get());
        session.audio = audio_.get();
    }
    // Null without a trace, which Session::runProgram() takes as no observer.
    session.observer = trace_.get();
    if (!options_.captions.empty()) {
        captions_ = std::make_unique<CaptionWriter>(options_.captions, range_);
        session.shownWords = captions_.get();
    }
    return true;
}

// The order matters: Session takes its options by value, so a pointer that open() set later would
// not reach it. On success `status` is the 0 from check().
std::unique_ptr<Session> RunOutputs::startSession(const std::vector<ProgramInfo>& programs, SessionOptions& session,
                                                  int& status) {
    if ((status = check(programs, session)) != 0) return nullptr;
    if (!open(session)) {
        status = 1;
        return nullptr;
    }
    try {
        auto started = std::make_unique<Session>(programs, session);
        // The tap needs the machine, which exists only once the session is built; nothing reaches
        // it until schedule() attaches it.
        tap_ = std::make_unique<FrameTap>(started->machine());
        if (frames_) tap_->setFrames(frames_.get(), range_);
        if (video_) tap_->addVideo(video_.get());
        if (captions_) captions_->attach(started->machine());
        // The Session constructor throws this for an FM core it does not know; it counts as a
        // refused option, hence 2.
        return started;
    } catch (const std::invalid_argument& e) {
        std::cerr << name_ << ": --opl-core: " << e.what() << '\n';
        status = 2;
        return nullptr;
    }
}

// Call it before Session::run(), since Session::at() throws afterwards. Calls for the same instant
// run in the order they were set, so a screenshot at --to comes before the power-off.
void RunOutputs::schedule(Session& session) {
    for (const ScreenshotRequest& shot : options_.screenshots) {
        session.screenshotAt(shot.seconds, shot.file, options_.captureSize);
    }
    // A tap with neither frames nor video to feed stays off the retrace.
    if (tap_ && !tap_->idle()) tapRetraces_ = session.machine().vga().attachRetraceListener(*tap_);
    if (captions_) captionRetraces_ = session.machine().vga().attachRetraceListener(*captions_);
    // Headless, nothing is left to record after --to: the run ends there.
    if (options_.headless && options_.toSeconds > 0) {
        session.at(options_.toSeconds, [](pc::Machine& m) { m.requestPowerOff(); });
    }
}

int RunOutputs::stoppedBeforeStart(int stopSignal) const {
    error(std::string("stopped by ") + StopSignals::Name(stopSignal) + " before the run started; no output written");
    // The shell's convention for a process ended by a signal: SIGINT, number 2, gives 130.
    return 128 + stopSignal;
}

// A failure is reported and noted in `written`, and the work goes on, so one bad output does not
// cost the others. The session must still be alive, as the FM writes are read from its machine.
int RunOutputs::finish(Session& session, const SessionResult& result, int stopSignal) {
    bool written = true;
    for (const std::string& problem : result.errors) {
        error(problem);
        written = false;
    }
    // Of the timed calls the run never reached, the screenshots are outputs
    // not written (the power-off at --to is not).
    std::vector<double> unreached = result.unreachedTimes;
    for (const ScreenshotRequest& shot : options_.screenshots) {
        // Each screenshot strikes out one equal time, so two at the same instant need two entries.
        // The times went through nanoseconds and back: 0.1 s became 100,000,000 and, divided by
        // 1e9, is the same double again.
        const auto at = std::find(unreached.begin(), unreached.end(), shot.seconds);
        if (at == unreached.end()) continue;
        unreached.erase(at);
        error("screenshot at " + xp::SecondsText(shot.seconds) + " s not taken: the run ended at " +
              xp::SecondsText(result.endSeconds()) + " s");
        written = false;
    }
    std::string problem;
    // Written whatever the range, since it shows the screen at the end and is not a recording.
    if (!options_.textDump.empty() && !WriteTextDump(options_.textDump, result.screen, result.videoMode, problem)) {
        error(problem);
        written = false;
    }
    // A run that ended before --from recorded nothing: no output of the
    // range is left behind (their temporaries go with them).
    const bool recorded = result.endTime >= range_.from;
    if (!recorded) {
        error("the run ended at " + xp::SecondsText(result.endSeconds()) + " s, before --from " +
              xp::SecondsText(options_.fromSeconds) + " s: nothing recorded");
        written = false;
    }
    // The session captures FM writes without regard to the range, so they are cut to it only here.
    if (recorded && !options_.oplCapture.empty() &&
        !WriteDro(options_.oplCapture, SliceOplWrites(CapturedOplWrites(session.machine()), range_), problem)) {
        error(problem);
        written = false;
    }
    if (tap_ && !tap_->error().empty()) {
        error(tap_->error());
        written = false;
    }
    // Turns a writer's exception into a message and a failed status, so the writers after it still
    // get their turn.
    const auto attempt = [&](auto&& finishOutput) {
        try {
            finishOutput();
        } catch (const std::exception& e) {
            error(e.what());
            written = false;
        }
    };
    // An error in the tap spoils the pictures only: video and frames are not finished then, while
    // the sound, captions and trace still are.
    const bool captured = recorded && (!tap_ || tap_->error().empty());
    if (wav_ && recorded) attempt([&] { wav_->close(); });
    if (audioFile_ && recorded) attempt([&] { audioFile_->close(); });
    // A video without a frame is no video (players refuse it): none is left.
    if (video_ && captured) {
        attempt([&] {
            // A negative time means no frame came. The throw lands in attempt() and so skips
            // finish().
            if (video_->firstFrameTime() < 0) {
                throw std::runtime_error(Shown(options_.video) + ": no frame was shown by " +
                                         xp::SecondsText(result.endSeconds()) + " s; no video written");
            }
            // The subtitles have to be in before the video is finished, and their times count from
            // its first frame, which is known only now.
            if (captions_) video_->addSubtitles(SubtitlesOf(captions_->cues(), video_->firstFrameTime()));
            video_->finish();
        });
    }
    if (frames_ && captured) attempt([&] { frames_->finish(); });
    if (captions_ && recorded) attempt([&] { captions_->finish(); });
    // The trace reports failure by its return value and `problem`, so it does not go through
    // attempt().
    if (trace_ && recorded && !trace_->finish(problem)) {
        error(problem);
        written = false;
    }
    // In a run of several programs the messages name the one they are about.
    const std::string program = session.programs().size() > 1 ? result.programs.back().dosName : "";
    // Comes after all the writers, since the message depends on the final value of `written`. The
    // status is left to ExitStatus() below.
    if (result.end == SessionEnd::TimeLimit) {
        error("powered off at " + xp::SecondsText(options_.maxSeconds) + " s of virtual time (--max-seconds)" +
              (program.empty() ? "" : ", during " + program) + writtenFiles(written));
    }
    if (stopSignal != 0) {
        error(std::string("stopped by ") + StopSignals::Name(stopSignal) + " at " +
              xp::SecondsText(result.endSeconds()) + " s of virtual time" +
              (program.empty() ? "" : ", during " + program) + writtenFiles(written));
        // A failed output outweighs the signal: SIGTERM, number 15, gives 143 with every output
        // written, else 1. This return also passes over the vector report.
        return written ? 128 + stopSignal : 1;
    }
    if (!result.changedVectors.empty()) {
        std::cerr << "\n*** " << name_ << ": INTERRUPT VECTORS NOT RESTORED at exit"
                  << (program.empty() ? "" : " of " + program) << " (" << result.changedVectors.size() << " changed):\n"
                  << DescribeVectorChanges(result) << '\n';
    }
    return ExitStatus(result, written);
}

}  // namespace host
