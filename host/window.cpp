#include <SDL2/SDL.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "host/audio_tee.h"
#include "host/frame_mailbox.h"
#include "host/frame_presenter.h"
#include "host/front_ends.h"
#include "host/host_input.h"
#include "host/host_sync.h"
#include "host/quiet_stderr.h"
#include "host/run_outputs.h"
#include "host/sdl_audio.h"
#include "host/sdl_display.h"
#include "host/session.h"
#include "host/video_activity.h"
#include "host/window_loop.h"
#include "pc/mixer.h"
#include "pc/vga.h"

namespace host {
namespace {

constexpr std::string_view kProjectName = "Xmas presentation";

// SDL initialised for the run, shut down at its end. SDL falls back to a
// window that nobody sees when there is no display; that counts as no display
// unless SDL_VIDEODRIVER asked for it.
class SdlVideo {
public:
    SdlVideo() {
        const QuietStderr quiet;
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            problem_ = SDL_GetError();
            return;
        }
        const std::string_view driver = SDL_GetCurrentVideoDriver();
        const char* requested = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && (requested == nullptr || driver != requested)) {
            problem_ = "no window system to connect to";
            return;
        }
        ok_ = true;
    }
    ~SdlVideo() { SDL_Quit(); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool ok() const { return ok_; }
    const std::string& problem() const { return problem_; }

private:
    bool ok_ = false;
    std::string problem_;
};

}  // namespace

int RunInWindow(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name) {
    // The options first, so that a bad one is reported as such even without a display.
    RunOutputs outputs(name, options);
    SessionOptions sessionOptions = ToSessionOptions(options);
    int startStatus = 0;
    const std::unique_ptr<Session> session = outputs.startSession(programs, sessionOptions, startStatus);
    if (!session) return startStatus;

    SdlVideo video;
    SdlDisplay display;
    std::string problem, note;
    const std::string title = std::string(name) + " - " + std::string(kProjectName);
    if (!video.ok() || !display.open(title, options.scale, options.fullscreen, problem, note)) {
        std::cerr << name << ": no display available (" << (video.ok() ? problem : video.problem())
                  << "); run with --headless\n";
        return 1;
    }
    if (!note.empty()) std::cerr << name << ": " << note << '\n';
    SdlAudio audio;
    const bool sound = audio.open(options.audioLatencyMs, problem);
    if (!sound) std::cerr << name << ": no audio device (" << problem << "); running silent\n";
    AudioTee tee(sound ? &audio : nullptr, sessionOptions.audio);
    pc::Machine& machine = session->machine();
    machine.mixer().setSink(&tee);
    outputs.schedule(*session);

    // The machine runs on a thread of its own; this one handles the window.
    HostInput input;
    WindowLoop* loopForMailbox = nullptr;
    FrameMailbox mailbox([&loopForMailbox] { loopForMailbox->notifyPicture(); });
    WindowLoop loop(display, input, mailbox);
    loopForMailbox = &loop;
    VideoActivity activity(machine, machine.vga());
    FramePresenter presenter(machine, activity, mailbox);
    HostSync sync(machine, &input, sound ? &audio : nullptr);
    machine.vga().setRetraceListener(&presenter);

    int status = 0;
    std::exception_ptr failure;
    std::thread machineThread([&] {
        try {
            sync.start();
            const SessionResult result = session->run();
            status = outputs.finish(*session, result);
            machine.mixer().setSink(sound ? &audio : nullptr);  // the WAV file is closed now
            if (result.end == SessionEnd::Exited && !sync.windowClosed()) {
                // As DOS would: the prompt below what the program left, until
                // a keystroke (typed or scripted) or the window's close.
                session->runPrompt();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        loop.notifyFinished();
    });
    loop.run();
    machineThread.join();
    machine.vga().setRetraceListener(nullptr);
    if (failure) std::rethrow_exception(failure);
    return status;
}

}  // namespace host
