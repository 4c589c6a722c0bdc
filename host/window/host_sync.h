// The machine thread's link to real time in the window, a timed event every
// millisecond of virtual time: the keys, hotkeys and the window's close that
// the window's thread handed over (keys as scan codes at the current virtual
// time, hotkeys run at that instant) and a sleep whenever virtual time has
// got more than a few milliseconds ahead of the wall clock, as far as the
// device's queue allows (the mix reaches it on the mixer's own clock). While
// it keeps to real time it goes ahead of ordinary work (MachinePriority).
//
// Before the virtual time real time starts at (a seek) it only takes input:
// the machine runs as fast as it can. While the hotkeys
// say paused, virtual time stands still on this thread and the device is
// paused; the window's thread goes on, and its hotkeys and close still act.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "host/window/host_input.h"
#include "host/window/machine_priority.h"
#include "host/window/pacer.h"
#include "host/window/sdl_audio.h"
#include "pc/machine.h"
#include "pc/scheduler.h"

namespace host {

// What the window's hotkeys do, on the machine thread.
class HotkeyTarget {
public:
    virtual ~HotkeyTarget() = default;
    virtual void act(HotkeyAction action) = 0;
    virtual bool paused() const = 0;
};

class HostSync final : public pc::TimedEvent {
public:
    // How often the machine meets the host: with an open audio device often
    // enough to keep its queue topped up; without, the wall clock and the keys
    // only, which a few milliseconds cannot be told from, at a quarter of the
    // wake-ups.
    static constexpr pc::Nanoseconds kAudioPeriodNs = 1'000'000;
    static constexpr pc::Nanoseconds kSilentPeriodNs = 4'000'000;

    // Without input (nullptr) only the pacing and the audio run, as the
    // benchmark uses it; without audio, the wall clock alone paces.
    HostSync(pc::Machine& machine, HostInput* input, SdlAudio* audio, HotkeyTarget* hotkeys = nullptr);

    // Registers with the machine's scheduler; paced from virtual time
    // `realTimeFrom` on (now if it has passed).
    void start(pc::Nanoseconds realTimeFrom = 0);
    // Paced from now on, whatever start() said.
    void goRealTime();
    // Called once, on this thread, when real time starts.
    void setRealTimeStarted(std::function<void()> started) { realTimeStarted_ = std::move(started); }
    void fire(pc::Nanoseconds due) override;

    bool windowClosed() const { return closed_; }

private:
    using Clock = std::chrono::steady_clock;
    void applyInput();
    void applyCommands();
    void holdWhilePaused();
    void anchor();  // the wall clock and virtual time in step from now
    void pace();
    pc::Nanoseconds wallNow() const;
    pc::Nanoseconds period() const;

    pc::Machine& machine_;
    HostInput* input_;
    SdlAudio* audio_;
    HotkeyTarget* hotkeys_;
    Pacer pacer_;
    MachinePriority priority_;
    Clock::time_point wallStart_ = Clock::now();
    pc::Nanoseconds realTimeFrom_ = 0;
    bool paced_ = false;  // real time has started
    std::function<void()> realTimeStarted_;
    std::vector<KeyEvent> keys_;
    std::vector<HotkeyAction> commands_;
    bool closed_ = false;
};

}  // namespace host
