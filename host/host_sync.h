// The machine thread's link to real time in the window, a timed event every
// millisecond of virtual time: the keys and the window's close that the
// window's thread handed over (keys as scan codes at the current virtual
// time), audio out (the mixer rendered up to now and put in the device's
// ring), and a sleep whenever virtual time has got more than a few
// milliseconds ahead of the wall clock.
#pragma once

#include <chrono>
#include <vector>

#include "host/host_input.h"
#include "host/pacer.h"
#include "host/sdl_audio.h"
#include "pc/machine.h"
#include "pc/scheduler.h"

namespace host {

class HostSync final : public pc::TimedEvent {
public:
    static constexpr pc::Nanoseconds kPeriodNs = 1'000'000;

    // Without input (nullptr) only the pacing and the audio run, as the
    // benchmark uses it; without audio, the wall clock alone paces.
    HostSync(pc::Machine& machine, HostInput* input, SdlAudio* audio);

    void start();  // registers with the machine's scheduler; the wall clock starts now
    void fire(pc::Nanoseconds due) override;

    bool windowClosed() const { return closed_; }

private:
    using Clock = std::chrono::steady_clock;
    void applyInput();
    void pace();
    pc::Nanoseconds wallNow() const;

    pc::Machine& machine_;
    HostInput* input_;
    SdlAudio* audio_;
    Pacer pacer_;
    Clock::time_point wallStart_ = Clock::now();
    std::vector<KeyEvent> keys_;
    bool closed_ = false;
};

}  // namespace host
