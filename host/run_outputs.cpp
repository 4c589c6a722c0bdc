#include "host/run_outputs.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "host/dro_writer.h"
#include "host/text_dump.h"
#include "host/wav_writer.h"
#include "pc/opl.h"

namespace host {
namespace {

std::string FormatFarPtr(pc::FarPtr p) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
    return text;
}

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

int ExitStatus(const SessionResult& result, bool outputsWritten) {
    if (!result.changedVectors.empty()) return 3;
    if (result.end == SessionEnd::TimeLimit) return 124;
    if (!outputsWritten) return 1;
    if (result.end == SessionEnd::PowerOff) return 0;
    return result.exitCode;
}

std::string DescribeVectorChanges(const SessionResult& result) {
    std::string text;
    for (const VectorChange& c : result.changedVectors) {
        char number[8];
        std::snprintf(number, sizeof number, "%02Xh", c.vector);
        text += std::string("  INT ") + number + " was " + FormatFarPtr(c.before) + ", now " + FormatFarPtr(c.after) + "\n";
    }
    return text;
}

RunOutputs::RunOutputs(std::string_view programName, const HostOptions& options)
    : name_(programName), options_(options) {}

RunOutputs::~RunOutputs() = default;

void RunOutputs::error(const std::string& message) const { std::cerr << name_ << ": " << message << '\n'; }

bool RunOutputs::open(SessionOptions& session) {
    if (options_.wav.empty()) return true;
    try {
        wav_ = std::make_unique<WavWriter>(options_.wav.string());
    } catch (const std::exception& e) {
        error(e.what());
        return false;
    }
    session.audio = wav_.get();
    return true;
}

std::unique_ptr<Session> RunOutputs::startSession(const std::vector<ProgramInfo>& programs, SessionOptions& session,
                                                  int& status) {
    if (!open(session)) {
        status = 1;
        return nullptr;
    }
    try {
        return std::make_unique<Session>(programs, session);
    } catch (const std::invalid_argument& e) {
        std::cerr << name_ << ": --opl-core: " << e.what() << '\n';
        status = 2;
        return nullptr;
    }
}

void RunOutputs::schedule(Session& session) const {
    for (const ScreenshotRequest& shot : options_.screenshots) session.screenshotAt(shot.seconds, shot.file);
}

int RunOutputs::finish(Session& session, const SessionResult& result) {
    bool written = true;
    for (const std::string& problem : result.errors) {
        error(problem);
        written = false;
    }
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
    if (wav_) {
        try {
            wav_->close();
        } catch (const std::exception& e) {
            error(e.what());
            written = false;
        }
    }
    // In a run of several programs the messages name the one they are about.
    const std::string program = session.programs().size() > 1 ? result.programs.back().dosName : "";
    if (result.end == SessionEnd::TimeLimit) {
        error("powered off at " + FormatSeconds(options_.maxSeconds) + " s of virtual time (--max-seconds)" +
              (program.empty() ? "" : ", during " + program));
    }
    if (!result.changedVectors.empty()) {
        std::cerr << "\n*** " << name_ << ": INTERRUPT VECTORS NOT RESTORED at exit"
                  << (program.empty() ? "" : " of " + program) << " ("
                  << result.changedVectors.size() << " changed):\n"
                  << DescribeVectorChanges(result) << '\n';
    }
    return ExitStatus(result, written);
}

}  // namespace host
