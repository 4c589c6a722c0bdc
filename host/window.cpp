#include <SDL2/SDL.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "host/audio_tee.h"
#include "host/front_ends.h"
#include "host/frame_presenter.h"
#include "host/host_sync.h"
#include "host/quiet_stderr.h"
#include "host/run_outputs.h"
#include "host/sdl_audio.h"
#include "host/sdl_display.h"
#include "host/session.h"
#include "host/video_activity.h"
#include "pc/mixer.h"
#include "pc/vga.h"

namespace host {
namespace {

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
    std::string problem;
    if (!video.ok() || !display.open(name, options.scale, options.fullscreen, problem)) {
        std::cerr << name << ": no display available (" << (video.ok() ? problem : video.problem())
                  << "); run with --headless\n";
        return 1;
    }
    SdlAudio audio;
    const bool sound = audio.open(problem);
    if (!sound) std::cerr << name << ": no audio device (" << problem << "); running silent\n";
    AudioTee tee(sound ? &audio : nullptr, sessionOptions.audio);
    session->machine().mixer().setSink(&tee);
    outputs.schedule(*session);

    pc::Machine& machine = session->machine();
    VideoActivity activity(machine, machine.vga());
    FramePresenter presenter(machine.vga(), activity, display);
    HostSync sync(machine, &display, &presenter, sound ? &audio : nullptr);
    machine.vga().setRetraceListener(&presenter);
    sync.start();

    const SessionResult result = session->run();
    const int status = outputs.finish(*session, result);
    machine.mixer().setSink(sound ? &audio : nullptr);  // the WAV file is closed now
    if (result.end == SessionEnd::Exited && !sync.windowClosed()) {
        // As DOS would: the prompt below what the program left, until a key
        // (typed or scripted) or the window's close.
        const std::size_t typed = sync.keyPresses(), scripted = session->scriptedPresses();
        session->runPrompt([&] { return sync.keyPresses() > typed || session->scriptedPresses() > scripted; });
    }
    machine.vga().setRetraceListener(nullptr);
    return status;
}

}  // namespace host
