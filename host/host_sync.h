// The window's link to real time, a timed event every millisecond of virtual
// time: audio out (the mixer rendered up to now and queued to the device), a
// sleep whenever virtual time has got more than a few milliseconds ahead of
// the wall clock, and every 4 ms host events in (keys as scan codes at the
// current virtual time, key up as release, Alt+Enter, window close). Asking
// the window system for events costs a round trip; every 4 ms keeps input
// well under a frame late while a program that only waits costs next to no CPU.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include <SDL2/SDL_events.h>

#include "host/frame_presenter.h"
#include "host/pacer.h"
#include "host/sdl_audio.h"
#include "host/sdl_display.h"
#include "pc/machine.h"
#include "pc/scheduler.h"

namespace host {

class HostSync final : public pc::TimedEvent {
public:
    static constexpr pc::Nanoseconds kPeriodNs = 1'000'000;
    static constexpr int kSyncsPerEventPoll = 4;

    // Without a display (nullptr) only the pacing and the audio run: the
    // window's real-time behaviour without a window, as the benchmark uses it.
    HostSync(pc::Machine& machine, SdlDisplay* display, FramePresenter* presenter, SdlAudio* audio);

    void start();  // registers with the machine's scheduler; the wall clock starts now
    void fire(pc::Nanoseconds due) override;

    // Sees each host event first; true keeps it from the machine (the window's hotkeys).
    void setEventFilter(std::function<bool(const SDL_Event&)> filter) { eventFilter_ = std::move(filter); }

    bool windowClosed() const { return closed_; }
    std::size_t keyPresses() const { return keyPresses_; }

private:
    using Clock = std::chrono::steady_clock;
    void pollEvents();
    void pace();
    pc::Nanoseconds wallNow() const;

    pc::Machine& machine_;
    SdlDisplay* display_;
    FramePresenter* presenter_;
    SdlAudio* audio_;
    Pacer pacer_;
    Clock::time_point wallStart_ = Clock::now();
    bool closed_ = false;
    bool swallowedEnter_ = false;  // the Enter of Alt+Enter is not the machine's
    std::size_t keyPresses_ = 0;
    int syncsSinceEvents_ = 0;
    std::function<bool(const SDL_Event&)> eventFilter_;
};

}  // namespace host
