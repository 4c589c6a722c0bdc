/*
 * Turns key events into screenshots, recordings and pauses of the virtual PC. handle() maps a
 * press to an action and act() carries it out, then refreshes the title. The same key starts and
 * stops a recording, and whether one runs is held in wav_, droRecording_ and video_. Sound arrives
 * through consume() and goes to the WAV and the video, while onRetrace() drives the frame tap.
 * finish() has to be called at the end, since it is what saves recordings still running.
 */
#include "host/window_hotkeys.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "host/dro_writer.h"
#include "host/opl_slice.h"
#include "pc/opl.h"

namespace host {

WindowHotkeys::WindowHotkeys(pc::Machine& machine, std::string program, CaptureSize size,
                             std::vector<std::string> recorded, std::function<void()> redraw)
    : machine_(machine),
      program_(std::move(program)),
      size_(size),
      recorded_(std::move(recorded)),
      redraw_(std::move(redraw)),
      tap_(machine) {
    // Every FM write is kept, so that a DRO can start at any moment with the
    // registers as they stand.
    machine_.opl().setCaptureEnabled(true);
}

// Writes no DRO: until finish() or a second key press, a running one is only a flag, a name and a
// start time.
WindowHotkeys::~WindowHotkeys() = default;

// The masks cover the left and right modifier alike, and lock keys are ignored. Shift rules out
// every hotkey, and Pause is tested before the Ctrl check because it is the one that needs Alt
// without Ctrl.
WindowHotkeys::Action WindowHotkeys::ActionFor(SDL_Scancode key, std::uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0, alt = (modifiers & KMOD_ALT) != 0;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    if (shift) return Action::None;
    if (key == SDL_SCANCODE_PAUSE && alt && !ctrl) return Action::Pause;
    if (!ctrl) return Action::None;
    switch (key) {
        case SDL_SCANCODE_F5: return alt ? Action::Video : Action::Screenshot;
        case SDL_SCANCODE_F6: return alt ? Action::None : Action::Wav;
        case SDL_SCANCODE_F7: return alt ? Action::None : Action::Dro;
        default: return Action::None;
    }
}

std::filesystem::path WindowHotkeys::NextFreeName(const std::filesystem::path& directory, const std::string& program,
                                                  const std::string& extension) {
    for (int n = 1;; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "-%04d", n);
        const std::filesystem::path candidate = directory / (program + name + extension);
        std::error_code error;
        // symlink_status() does not follow links, so a link with a missing target still counts as
        // a taken name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) return candidate;
    }
}

std::filesystem::path WindowHotkeys::nextName(const std::string& extension) const {
    return NextFreeName(".", program_, extension).filename();
}

bool WindowHotkeys::handle(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDL_Scancode key = event.key.keysym.scancode;
    // A release is matched by key alone, not by ActionFor(): the user may let go of Ctrl first,
    // and the program would then see a release without a press.
    if (event.type == SDL_KEYUP) {
        const auto it = std::find(swallowed_.begin(), swallowed_.end(), key);
        if (it == swallowed_.end()) return false;
        swallowed_.erase(it);
        return true;
    }
    const Action action = ActionFor(key, event.key.keysym.mod);
    if (action == Action::None) return false;
    windowId_ = event.key.windowID;
    // Auto-repeat brings the same press again; the key is entered once, because a release removes
    // one entry.
    if (std::find(swallowed_.begin(), swallowed_.end(), key) == swallowed_.end()) swallowed_.push_back(key);
    // Repeats are swallowed but not acted on, or a held Ctrl+F6 would start and stop recordings in
    // turn.
    if (event.key.repeat == 0) act(action);
    return true;
}

void WindowHotkeys::act(Action action) {
    switch (action) {
        case Action::Screenshot: screenshot(); break;
        case Action::Wav: toggleWav(); break;
        case Action::Dro: toggleDro(); break;
        case Action::Video: toggleVideo(); break;
        case Action::Pause: pause(); break;
        case Action::None: break;
    }
    updateTitle();
}

void WindowHotkeys::wrote(const std::filesystem::path& file) {
    std::cerr << program_ << ": wrote " << file.string() << '\n';
}

void WindowHotkeys::failed(const std::string& problem) {
    std::cerr << program_ << ": " << problem << '\n';
    failed_ = true;
}

void WindowHotkeys::screenshot() {
    const std::filesystem::path file = nextName(".png");
    std::string problem;
    if (SaveScreenshot(machine_.vga(), file, problem, size_)) {
        wrote(file);
    } else {
        failed(problem);
    }
}

void WindowHotkeys::toggleWav() {
    // When stopping, the same call brings in the sound up to this moment before the file is
    // closed.
    machine_.mixer().renderUntil(machine_.now());  // what came before the key is not the recording's
    if (!wav_) {
        try {
            wavName_ = nextName(".wav");
            wav_ = std::make_unique<AudioFileWriter>(wavName_, AudioFormat::Wav);
        } catch (const std::exception& e) {
            failed(e.what());
        }
        return;
    }
    try {
        wav_->close();
        wrote(wavName_);
    } catch (const std::exception& e) {
        failed(e.what());
    }
    wav_.reset();
}

void WindowHotkeys::toggleDro() {
    // Starting only notes the time and the name. The FM writes are being captured anyway, so the
    // file is made on stopping, from the slice between the two moments.
    if (!droRecording_) {
        droRecording_ = true;
        droStart_ = machine_.now();
        droName_ = nextName(".dro");
        return;
    }
    droRecording_ = false;
    const auto writes = SliceOplWrites(machine_.opl().capturedWrites(), CaptureRange{droStart_, machine_.now()});
    std::string problem;
    if (WriteDro(droName_, writes, problem)) {
        wrote(droName_);
    } else {
        failed(problem);
    }
}

void WindowHotkeys::toggleVideo() {
    machine_.mixer().renderUntil(machine_.now());
    if (!video_) {
        try {
            // The end is open (kNever) because the stop comes with a later key press.
            video_ = std::make_unique<VideoCapture>(nextName(".mkv"), size_, CaptureRange{machine_.now(), pc::kNever});
            tap_.addVideo(video_.get());
        } catch (const std::exception& e) {
            failed(e.what());
        }
        return;
    }
    // The tap holds a plain pointer to the video, so it has to be detached before video_ is reset.
    tap_.removeVideo(video_.get());
    try {
        // An error the tap met during the recording is thrown here, to be reported by the same
        // path as one from finish().
        if (!tap_.error().empty()) throw std::runtime_error(tap_.error());
        video_->finish();
        wrote(video_->path());
    } catch (const std::exception& e) {
        failed(e.what());
    }
    video_.reset();
}

// Blocks in an event loop of its own, so the caller does not go on running the machine until this
// returns. act() refreshes the title afterwards, which removes "paused".
void WindowHotkeys::pause() {
    paused_ = true;
    updateTitle();
    SDL_Event event;
    while (paused_) {
        if (SDL_WaitEventTimeout(&event, 100) == 0) continue;
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            // The loop must end right after this push, or it would fetch the same event again and
            // again.
            SDL_PushEvent(&event);  // the window handles its close as always
            break;
        }
        if (event.type == SDL_WINDOWEVENT && redraw_) redraw_();
        if (event.type == SDL_KEYDOWN &&
            ActionFor(event.key.keysym.scancode, event.key.keysym.mod) == Action::Pause && event.key.repeat == 0) {
            // This press bypasses handle(), so the key is entered here for its release to be
            // swallowed too.
            swallowed_.push_back(event.key.keysym.scancode);
            break;
        }
        // A first press of the pause key has already left the loop and handle() ignores repeats,
        // so pause() is not entered a second time from here.
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) handle(event);  // screenshots while paused
    }
    paused_ = false;
}

void WindowHotkeys::updateTitle() {
    // windowId_ is 0 until the first hotkey; SDL then finds no window and the title stays as it
    // is.
    SDL_Window* window = SDL_GetWindowFromID(windowId_);
    if (window == nullptr) return;
    std::vector<std::string> now = recorded_;
    if (wav_) now.push_back("WAV");
    if (droRecording_) now.push_back("DRO");
    if (video_) now.push_back("video");
    std::string title = program_;
    if (paused_) title += " - paused";
    if (!now.empty()) {
        title += " - recording ";
        // With the program "intro", a DRO and a video running while paused, the title reads "intro
        // - paused - recording DRO, video".
        for (std::size_t i = 0; i < now.size(); ++i) title += (i > 0 ? ", " : "") + now[i];
    }
    SDL_SetWindowTitle(window, title.c_str());
}

void WindowHotkeys::consume(const std::int16_t* samples, std::size_t frames) {
    // The mixer's frame count tells the video where this block of sound belongs in time.
    const std::int64_t first = machine_.mixer().renderedFrames();
    try {
        if (wav_) wav_->consume(samples, frames);
    } catch (const std::exception& e) {
        failed(e.what());
        wav_.reset();
    }
    if (video_) video_->addAudio(first, std::span(samples, frames));
}

void WindowHotkeys::onRetrace() {
    if (!tap_.idle()) tap_.onRetrace();
}

// Each toggle is called only while its recording runs, so here it can only stop one. failed_ is
// not cleared, so a failure from early in the session also makes the result false.
bool WindowHotkeys::finish() {
    machine_.mixer().renderUntil(machine_.now());
    if (wav_) toggleWav();
    if (droRecording_) toggleDro();
    if (video_) toggleVideo();
    return !failed_;
}

}  // namespace host
