/*
 * Takes a run's outputs from validation to the exit status. startSession() runs check() and then
 * open(), so nothing is created until every output has passed, and only then builds the session on
 * the audio sink that open() set. schedule() hands the screenshot requests to that session, and
 * finish() writes what is only known at the end and closes the audio files. Failures are printed
 * with the program's name and turned into a status.
 */
#include "host/run_outputs.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "host/dro_writer.h"
#include "host/text_dump.h"
#include "host/audio_file_writer.h"
#include "host/audio_tee.h"
#include "lib/files/output_file.h"
#include "pc/opl.h"

namespace host {
namespace {

// `suffix` must be in lower case, because only the characters of `text` are folded: "A.PNG" ends
// in ".png", but nothing ends in ".PNG".
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
    }
    return true;
}

// %g drops trailing zeros and keeps six significant digits: 2.50 prints as "2.5" and 3.0 as "3".
std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

// Only a reference to the options is kept, so they must outlive this object.
RunOutputs::RunOutputs(std::string_view programName, const HostOptions& options)
    : name_(programName), options_(options) {}

// Defined here because unique_ptr needs the complete writer and tee types to delete them, and the
// header only declares these.
RunOutputs::~RunOutputs() = default;

void RunOutputs::error(const std::string& message) const { std::cerr << name_ << ": " << message << '\n'; }

int RunOutputs::check() const {
    struct Output {
        std::string option;
        std::filesystem::path file;
        std::string_view extension;  // the name it must end in; empty: any
    };
    std::vector<Output> outputs;
    for (const ScreenshotRequest& shot : options_.screenshots) outputs.push_back({"--screenshot", shot.file, ".png"});
    if (!options_.textDump.empty()) outputs.push_back({"--text-dump", options_.textDump, ""});
    if (!options_.wav.empty()) outputs.push_back({"--wav", options_.wav, ""});
    if (!options_.audio.empty()) outputs.push_back({"--audio", options_.audio, ""});
    if (!options_.oplCapture.empty()) outputs.push_back({"--opl-capture", options_.oplCapture, ".dro"});

    // Tested apart from the loop below, which compares with a single extension, while --audio
    // accepts several. That is why its entry above has an empty one.
    if (!options_.audio.empty() && !AudioFormatForName(options_.audio)) {
        error("--audio: '" + options_.audio.string() + "' is not named .wav, .flac or .w64 (the name gives the format)");
        return 2;
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        if (!o.extension.empty() && !EndsWithNoCase(o.file.string(), o.extension) && !xp::WritesDirectly(o.file)) {
            error(o.option + ": '" + o.file.string() + "' is not named " + std::string(o.extension) +
                  " (the file would not be what its name says)");
            return 2;
        }
        // Comparing only with earlier entries meets each pair once and names the options in the
        // order they were added.
        for (std::size_t j = 0; j < i; ++j) {
            if (xp::SameOutputFile(outputs[j].file, o.file)) {
                error(outputs[j].option + " and " + o.option + " both name '" + o.file.string() +
                      "': one would overwrite the other");
                return 2;
            }
        }
    }
    // A separate pass, so that a refused combination (2) is reported ahead of any path that cannot
    // be written (1).
    for (const Output& o : outputs) {
        if (const std::string problem = xp::CheckOutputPath(o.file); !problem.empty()) {
            error(o.option + ": " + problem);
            return 1;
        }
    }
    return 0;
}

// Call after check() has returned 0: the dereference of AudioFormatForName() below relies on the
// name having been accepted there.
bool RunOutputs::open(SessionOptions& session) {
    try {
        if (!options_.wav.empty()) wav_ = std::make_unique<AudioFileWriter>(options_.wav, AudioFormat::Wav);
        if (!options_.audio.empty()) {
            audio_ = std::make_unique<AudioFileWriter>(options_.audio, *AudioFormatForName(options_.audio));
        }
    } catch (const std::exception& e) {
        error(e.what());
        return false;
    }
    // The tee gets plain pointers; both writers stay owned here and are closed one by one in
    // finish().
    if (wav_ && audio_) bothAudio_ = std::make_unique<AudioTee>(wav_.get(), audio_.get());
    // The cast gives the two pointer types a common base, without which the conditional would not
    // compile. With neither option set, the last branch yields nullptr. The session does not own
    // the sink, so this object has to outlive its use.
    session.audio = bothAudio_ ? static_cast<pc::AudioSink*>(bothAudio_.get()) : wav_ ? wav_.get() : audio_.get();
    return true;
}

std::unique_ptr<Session> RunOutputs::startSession(const ProgramInfo& program, SessionOptions& session, int& status) {
    // Also sets `status` to 0 on the way to success.
    if ((status = check()) != 0) return nullptr;
    if (!open(session)) {
        status = 1;
        return nullptr;
    }
    try {
        return std::make_unique<Session>(program, session);
    } catch (const std::invalid_argument& e) {
        std::cerr << name_ << ": --opl-core: " << e.what() << '\n';
        status = 2;
        return nullptr;
    }
}

void RunOutputs::schedule(Session& session) const {
    for (const ScreenshotRequest& shot : options_.screenshots) session.screenshotAt(shot.seconds, shot.file);
}

// Each step runs even if an earlier one failed, so one bad output does not cost the others.
// `written` can only go from true to false, and ExitStatus() weighs it together with the way the
// run ended.
int RunOutputs::finish(Session& session, const SessionResult& result) {
    bool written = true;
    for (const std::string& problem : result.errors) {
        error(problem);
        written = false;
    }
    // A request for 12.5 s in a run that ended at 10 s counts as an output not written.
    for (const double seconds : result.unreachedTimes) {
        error("screenshot at " + FormatSeconds(seconds) + " s not taken: the run ended at " +
              FormatSeconds(result.endSeconds()) + " s");
        written = false;
    }
    std::string problem;
    if (!options_.textDump.empty() && !WriteTextDump(options_.textDump, result.screen, result.videoMode, problem)) {
        error(problem);
        written = false;
    }
    if (!options_.oplCapture.empty() &&
        !WriteDro(options_.oplCapture, session.machine().opl().capturedWrites(), problem)) {
        error(problem);
        written = false;
    }
    // The try block sits inside the loop so that a failed close of the first file still lets the
    // second be closed.
    for (AudioFileWriter* audio : {wav_.get(), audio_.get()}) {
        if (audio == nullptr) continue;
        try {
            audio->close();
        } catch (const std::exception& e) {
            error(e.what());
            written = false;
        }
    }
    // The time limit and the changed vectors are only reported here and leave `written` alone;
    // their effect on the status is up to ExitStatus().
    if (result.end == SessionEnd::TimeLimit) {
        error("powered off at " + FormatSeconds(options_.maxSeconds) + " s of virtual time (--max-seconds)");
    }
    if (!result.changedVectors.empty()) {
        std::cerr << "\n*** " << name_ << ": INTERRUPT VECTORS NOT RESTORED at exit (" << result.changedVectors.size()
                  << " changed):\n"
                  << DescribeVectorChanges(result) << '\n';
    }
    return ExitStatus(result, written);
}

}  // namespace host
