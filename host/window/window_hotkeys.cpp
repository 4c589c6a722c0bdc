/*
 * Turns each hotkey into a file or a pause, and keeps the window's title in step. act() calls one
 * toggle per kind of recording: the first press picks a free name and starts, the next stops and
 * reports through wrote() or failed(). In between, sound arrives in consume() and retraces in
 * onRetrace(), while a DRO is cut at its stop from the FM writes kept since the constructor.
 * finish() has to come before destruction, as it writes what still runs.
 */
#include "host/window/window_hotkeys.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "host/capture/capture_folder.h"
#include "host/capture/dro_writer.h"
#include "host/capture/opl_slice.h"
#include "lib/files/output_file.h"
#include "pc/opl.h"

namespace host {

WindowHotkeys::WindowHotkeys(pc::Machine& machine, std::string program, Settings settings, std::string title,
                             TextCall setTitle, TextCall showMessage)
    : machine_(machine),
      program_(std::move(program)),
      settings_(std::move(settings)),
      title_(std::move(title)),
      setTitle_(std::move(setTitle)),
      showMessage_(std::move(showMessage)),
      tap_(machine) {
    // Every FM write is kept, so that a DRO can start at any moment with the
    // registers as they stand.
    if (pc::Opl* fm = machine_.opl()) fm->setCaptureEnabled(true);
}

WindowHotkeys::~WindowHotkeys() = default;

// With intro-0002.png and intro-0007.png present, the scan leaves `highest` at 7 and the result is
// intro-0008.png. The extension is part of the match, so .png and .wav files are numbered apart.
std::filesystem::path WindowHotkeys::NextFreeName(const std::filesystem::path& directory, const std::string& program,
                                                  const std::string& extension) {
    const std::string prefix = program + "-";
    constexpr std::size_t kDigits = 4;
    long highest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // The length test keeps the subtraction below from wrapping: intro- and .png need at least
        // 6 + 4 + 4 = 14 characters, so prefix, digits and extension cannot overlap.
        if (name.size() < prefix.size() + kDigits + extension.size() || !name.starts_with(prefix) ||
            !name.ends_with(extension)) {
            continue;
        }
        const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
        // Nine digits at most, so that std::stol cannot overflow even where long has 32 bits, and
        // highest + 1 still fits.
        if (number.size() < kDigits || number.size() > 9 ||
            !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        highest = std::max(highest, std::stol(number));
    }
    // A directory that cannot be listed still gets no name that is taken.
    for (long n = highest + 1;; ++n) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "-%04ld", n);
        const std::filesystem::path candidate = directory / (program + suffix + extension);
        // symlink_status looks at the link itself, so a dangling symlink also counts as taken and
        // is not written through.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) return candidate;
    }
}

// An empty path is the one sign of failure; failed() has then told the user and set failed_, so
// the callers just return.
std::filesystem::path WindowHotkeys::nextName(const std::string& what, const std::string& extension) {
    if (const std::string problem = MakeCaptureFolder(settings_.folder); !problem.empty()) {
        failed(what, problem);
        return {};
    }
    const std::filesystem::path name = NextFreeName(settings_.folder, program_, extension);
    if (const std::string problem = xp::CheckOutputPath(name); !problem.empty()) {
        failed(what, problem);
        return {};
    }
    return name;
}

void WindowHotkeys::act(HotkeyAction action) {
    switch (action) {
        case HotkeyAction::Screenshot:
            screenshot();
            break;
        case HotkeyAction::Wav:
            toggleWav();
            break;
        case HotkeyAction::Dro:
            toggleDro();
            break;
        case HotkeyAction::Video:
            toggleVideo();
            break;
        case HotkeyAction::Pause:
            paused_ = !paused_;
            tell(paused_ ? "Paused" : "Resumed");
            break;
        case HotkeyAction::None:
            break;
    }
    // Done here once for all actions, so the toggles need not; consume() does it for itself, since
    // it can end a WAV without a key.
    updateTitle();
}

void WindowHotkeys::setRecorded(std::vector<std::string> recorded) {
    recorded_ = std::move(recorded);
    updateTitle();
}

void WindowHotkeys::tell(const std::string& message) {
    if (showMessage_) showMessage_(message);
}

void WindowHotkeys::wrote(const std::string& what, const std::filesystem::path& file) {
    std::cerr << program_ << ": wrote " << file.string() << '\n';
    tell(what + " saved to " + file.string());
}

void WindowHotkeys::failed(const std::string& what, const std::string& problem) {
    std::cerr << program_ << ": " << what << " failed: " << problem << '\n';
    tell(what + " failed: " + problem);
    // Not reset anywhere: one failure makes finish() return false, even if later files succeed.
    failed_ = true;
}

void WindowHotkeys::screenshot() {
    const std::filesystem::path file = nextName("Screenshot", ".png");
    if (file.empty()) return;
    std::string problem;
    if (SaveScreenshot(machine_.vga(), file, problem, settings_.screenshotSize)) {
        wrote("Screenshot", file);
    } else {
        failed("Screenshot", problem);
    }
}

void WindowHotkeys::toggleWav() {
    machine_.mixer().renderUntil(machine_.now());  // what came before the key is not the recording's
    if (!wav_) {
        wavName_ = nextName("WAV", ".wav");
        if (wavName_.empty()) return;
        try {
            wav_ = std::make_unique<AudioFileWriter>(wavName_, AudioFormat::Wav);
            started("WAV", wavName_);
        } catch (const std::exception& e) {
            failed("WAV", e.what());
        }
        return;
    }
    try {
        wav_->close();
        wrote("WAV", wavName_);
    } catch (const std::exception& e) {
        failed("WAV", e.what());
    }
    // Dropped even when close() failed, so that the next press starts a new file.
    wav_.reset();
}

void WindowHotkeys::toggleDro() {
    if (!droRecording_) {
        // The file is written at the stop; its place is checked now, so that
        // no recording is claimed that cannot be written.
        droName_ = nextName("DRO", ".dro");
        if (droName_.empty()) return;
        droRecording_ = true;
        droStart_ = machine_.now();
        started("DRO", droName_);
        return;
    }
    droRecording_ = false;
    // Nothing was gathered during the recording: the whole captured log is cut here to the time
    // between the two key presses.
    const auto writes = SliceOplWrites(CapturedOplWrites(machine_), CaptureRange{droStart_, machine_.now()});
    std::string problem;
    if (WriteDro(droName_, writes, problem)) {
        wrote("DRO", droName_);
    } else {
        failed("DRO", problem);
    }
}

void WindowHotkeys::toggleVideo() {
    // Brings the mixer up to now before video_ changes: at a start the earlier sound finds no
    // video, at a stop the last sound still reaches it.
    machine_.mixer().renderUntil(machine_.now());
    if (!video_) {
        const std::filesystem::path name = nextName("Video", "." + settings_.videoFormat);
        if (name.empty()) return;
        try {
            video_ =
                std::make_unique<VideoCapture>(name, settings_.videoSize, CaptureRange{machine_.now(), pc::kNever});
            tap_.addVideo(video_.get());
            started("video", name);
        } catch (const std::exception& e) {
            failed("Video", e.what());
        }
        return;
    }
    // Out of the tap first, so that no retrace hands it a picture while it is being finished or
    // once it is destroyed.
    tap_.removeVideo(video_.get());
    try {
        // The tap's error is thrown to share the catch below; finish() is then skipped and no file
        // is announced.
        if (!tap_.error().empty()) throw std::runtime_error(tap_.error());
        video_->finish();
        // A palette video whose mode changed is a file per size.
        const std::vector<std::filesystem::path> files = video_->files();
        if (files.empty()) throw std::runtime_error(video_->path().string() + ": no frame was shown; no video written");
        for (const std::filesystem::path& file : files) wrote("Video", file);
    } catch (const std::exception& e) {
        failed("Video", e.what());
    }
    video_.reset();
}

void WindowHotkeys::started(const std::string& what, const std::filesystem::path& file) {
    std::cerr << program_ << ": recording " << what << " to " << file.string() << '\n';
    tell("Recording " + what + " to " + file.string());
}

// The command line's recordings come first, then the hotkeys' own: with recorded_ holding video, a
// WAV running and the PC paused, the title ends in " - paused - recording video, WAV".
std::string WindowHotkeys::title() const {
    std::vector<std::string> now = recorded_;
    if (wav_) now.push_back("WAV");
    if (droRecording_) now.push_back("DRO");
    if (video_) now.push_back("video");
    std::string title = title_;
    if (paused_) title += " - paused";
    if (!now.empty()) {
        title += " - recording ";
        for (std::size_t i = 0; i < now.size(); ++i) title += (i > 0 ? ", " : "") + now[i];
    }
    return title;
}

void WindowHotkeys::updateTitle() {
    if (setTitle_) setTitle_(title());
}

void WindowHotkeys::consume(const std::int16_t* samples, std::size_t frames) {
    const std::int64_t first = machine_.mixer().renderedFrames();
    // Caught here, as the exception would otherwise unwind into the mixer's rendering; the WAV
    // ends but the run goes on.
    try {
        if (wav_) wav_->consume(samples, frames);
    } catch (const std::exception& e) {
        failed("WAV", e.what());
        wav_.reset();
        updateTitle();  // the title claims no recording that stopped
    }
    if (video_) video_->addAudio(first, std::span(samples, frames));
}

void WindowHotkeys::onRetrace() {
    if (!tap_.idle()) tap_.onRetrace();
}

// Each toggle is called only while its recording runs, since on an idle one it would start a new
// file.
bool WindowHotkeys::finish() {
    machine_.mixer().renderUntil(machine_.now());
    if (wav_) toggleWav();
    if (droRecording_) toggleDro();
    if (video_) toggleVideo();
    updateTitle();
    return !failed_;
}

}  // namespace host
