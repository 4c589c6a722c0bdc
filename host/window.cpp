#include <SDL2/SDL.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/audio_tee.h"
#include "host/output_audio.h"
#include "host/retrace_fanout.h"
#include "host/window_hotkeys.h"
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

// What the command line records for the whole run, for the window's title.
std::vector<std::string> RecordedForTitle(const HostOptions& options) {
    std::vector<std::string> recorded;
    if (!options.video.empty()) recorded.push_back("video");
    if (!options.frames.empty()) recorded.push_back("frames");
    if (!options.wav.empty()) recorded.push_back("WAV");
    if (!options.oplCapture.empty()) recorded.push_back("DRO");
    if (!options.trace.empty()) recorded.push_back("trace");
    return recorded;
}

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

int RunInWindow(const ProgramInfo& program, const HostOptions& options, std::string_view name) {
    // The options first, so that a bad one is reported as such even without a display.
    RunOutputs outputs(name, options);
    SessionOptions sessionOptions = ToSessionOptions(options);
    int startStatus = 0;
    const std::unique_ptr<Session> session = outputs.startSession(program, sessionOptions, startStatus);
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
    pc::Machine& machine = session->machine();
    VideoActivity activity(machine, machine.vga());
    FramePresenter presenter(machine.vga(), activity, display);
    WindowHotkeys hotkeys(machine, std::string(name), options.captureSize, RecordedForTitle(options),
                          [&] { presenter.requestRedraw(); display.redraw(); });
    // The device hears the run from --from on; the outputs and the hotkeys' recordings all of it.
    OutputAudio heard(CaptureRange{outputs.range().from, pc::kNever}, sound ? &audio : nullptr, nullptr);
    AudioTee recordings(sessionOptions.audio, &hotkeys);
    AudioTee tee(&heard, &recordings);
    machine.mixer().setSink(&tee);
    outputs.schedule(*session);

    HostSync sync(machine, &display, &presenter, sound ? &audio : nullptr);
    sync.setEventFilter([&](const SDL_Event& event) { return hotkeys.handle(event); });
    RetraceFanout retraces;
    retraces.add(outputs.retraceListener());
    retraces.add(&hotkeys);
    machine.vga().setRetraceListener(&retraces);
    // A seek: up to --from as fast as it goes, nothing shown, then in real time.
    bool realTime = false;
    const auto goRealTime = [&] {
        realTime = true;
        retraces.add(&presenter);
        sync.start();
    };
    if (options.fromSeconds > 0) {
        session->at(options.fromSeconds, [&](pc::Machine&) { goRealTime(); });
    } else {
        goRealTime();
    }

    const SessionResult result = session->run();
    if (!realTime) goRealTime();  // the program ended before --from: the prompt is shown as always
    const bool hotkeysWritten = hotkeys.finish();
    const int finished = outputs.finish(*session, result);
    const int status = hotkeysWritten ? finished : 1;  // a failed output wins, as always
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
