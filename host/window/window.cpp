#include <SDL2/SDL.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/capture/capture_folder.h"
#include "host/capture/output_audio.h"
#include "host/run/display_change_watch.h"
#include "host/run/run_outputs.h"
#include "host/run/session.h"
#include "host/run/stop_signals.h"
#include "host/window/host_input.h"
#include "host/window/host_sync.h"
#include "host/window/quiet_stderr.h"
#include "host/window/retrace_presenter.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_display.h"
#include "host/window/triple_buffer.h"
#include "host/window/window_hotkeys.h"
#include "host/window/window_loop.h"
#include "host/window/window_module.h"
#include "pc/mixer.h"
#include "pc/vga.h"

namespace host {
namespace {

constexpr std::string_view kProjectName = "Xmas presentation";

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

int RunWindow(const std::vector<ProgramInfo>& programs, const HostOptions& options, std::string_view name) {
    // The signals end the run as headless, with its outputs finished; SDL's
    // own handlers would make them a close of the window.
    StopSignals signals;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The options first, so that a bad one is reported as such even without a display.
    RunOutputs outputs(name, options);
    SessionOptions sessionOptions = ToSessionOptions(options);
    int startStatus = 0;
    const std::unique_ptr<Session> session = outputs.startSession(programs, sessionOptions, startStatus);
    if (!session) return signals.received() != 0 ? outputs.stoppedBeforeStart(signals.received()) : startStatus;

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
    pc::Machine& machine = session->machine();

    // The machine runs on a thread of its own; this one handles the window.
    HostInput input;
    WindowLoop* loopForMailbox = nullptr;
    FrameMailbox mailbox([&loopForMailbox] { loopForMailbox->notifyPicture(); });
    WindowLoop loop(display, input, mailbox);
    loopForMailbox = &loop;
    const WindowHotkeys::Settings hotkeySettings{
        options.captureDir.empty() ? DefaultCaptureFolder() : options.captureDir, options.captureSize,
        options.hotkeyVideo, options.hotkeyVideoSize};
    WindowHotkeys hotkeys(
        machine, std::string(name), hotkeySettings, title, [&loop](const std::string& text) { loop.setTitle(text); },
        [&loop](const std::string& text) { loop.showMessage(text); });

    // The device hears the run from --from on; the hotkeys' recordings all of
    // it, and the prompt after it; the outputs the run (the session's sink).
    OutputAudio heard(CaptureRange{outputs.range().from, pc::kNever}, sound ? &audio : nullptr, nullptr);
    const pc::Attachment heardSink = machine.mixer().attachSink(heard);
    const pc::Attachment recordingsSink = machine.mixer().attachSink(hotkeys);
    outputs.schedule(*session);
    signals.watch(machine);

    VideoActivity activity(machine, machine.vga());
    FramePresenter presenter(machine, activity, mailbox);
    HostSync sync(machine, &input, sound ? &audio : nullptr, &hotkeys);
    const pc::Attachment hotkeyRetraces = machine.vga().attachRetraceListener(hotkeys);
    pc::Attachment presented;
    // A seek: up to --from as fast as it goes, nothing shown or heard, then in real time.
    sync.setRealTimeStarted([&] {
        // The device's sound waits on this thread: on a busy host it goes
        // before ordinary work where the system lets it (SDL asks RealtimeKit
        // otherwise); a refusal changes nothing else.
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
        presented = machine.vga().attachRetraceListener(presenter);
        hotkeys.setRecorded(RecordedForTitle(options));
    });

    int status = 0;
    std::exception_ptr failure;
    std::thread machineThread([&] {
        try {
            sync.start(outputs.range().from);
            const SessionResult result = session->run();
            sync.goRealTime();  // a run that ended before --from shows its prompt as always
            const int stoppedBy = signals.received();
            status = outputs.finish(*session, result, stoppedBy);
            hotkeys.setRecorded({});
            if (result.end == SessionEnd::Exited && !sync.windowClosed()) {
                // As DOS would: the prompt below what the program left, until
                // a keystroke (typed or scripted) or the window's close.
                session->runPrompt();
            }
            // The hotkeys' recordings go on at the prompt, until stopped or the window's close.
            if (!hotkeys.finish()) status = 1;  // a failed output wins, as always
            // A signal at the prompt, once the outputs are written, ends it with the same status.
            if (stoppedBy == 0 && signals.received() != 0 && status != 1) {
                std::cerr << name << ": stopped by " << StopSignals::Name(signals.received()) << " at the DOS prompt\n";
                status = 128 + signals.received();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        loop.notifyFinished();
    });
    loop.run();
    machineThread.join();
    if (failure) std::rethrow_exception(failure);
    return status;
}

}  // namespace host
