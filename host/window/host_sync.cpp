/*
 * Ties the machine's virtual time to the wall clock from inside a repeating scheduler event. Each
 * fire first applies the input from the window's thread, then starts real time if its moment has
 * come, then sleeps off any lead. A pause holds the thread inside fire, so virtual time cannot
 * advance until it ends.
 */
#include "host/window/host_sync.h"

#include <thread>
#include <utility>

#include "pc/keyboard.h"

namespace host {

HostSync::HostSync(pc::Machine& machine, HostInput* input, SdlAudio* audio, HotkeyTarget* hotkeys)
    : machine_(machine), input_(input), audio_(audio), hotkeys_(hotkeys) {}

pc::Nanoseconds HostSync::period() const {
    return audio_ != nullptr && audio_->deviceOpen() ? kAudioPeriodNs : kSilentPeriodNs;
}

pc::Nanoseconds HostSync::wallNow() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wallStart_).count();
}

void HostSync::start(pc::Nanoseconds realTimeFrom) {
    machine_.scheduler().add(*this);
    realTimeFrom_ = realTimeFrom;
    due = machine_.now() + period();
    if (machine_.now() >= realTimeFrom_) goRealTime();
}

void HostSync::anchor() {
    // wallNow counts from wallStart_, so wall time 0 is paired with the machine's current virtual
    // time.
    wallStart_ = Clock::now();
    pacer_.start(machine_.now(), 0);
}

void HostSync::goRealTime() {
    if (paced_) return;
    paced_ = true;
    anchor();
    // The callback is emptied before it is called, so it cannot run a second time.
    if (realTimeStarted_) std::exchange(realTimeStarted_, nullptr)();
}

void HostSync::fire(pc::Nanoseconds firedAt) {
    if (input_ != nullptr) applyInput();
    if (!paced_ && machine_.now() >= realTimeFrom_) goRealTime();
    if (paced_) pace();
    // Counted from the scheduled instant, so lateness does not add up.
    due = firedAt + period();
}

void HostSync::applyInput() {
    // closed_ makes sure that power-off is requested only once.
    if (!closed_ && input_->closeRequested()) {
        closed_ = true;
        machine_.requestPowerOff();
    }
    input_->takeKeys(keys_);
    for (const KeyEvent& key : keys_) {
        if (key.pressed) {
            machine_.keyboard().pressKey(key.makeCode, key.extended);
        } else {
            machine_.keyboard().releaseKey(key.makeCode, key.extended);
        }
    }
    applyCommands();
    if (hotkeys_ != nullptr && hotkeys_->paused() && !closed_) {
        holdWhilePaused();
        // A close also ends the hold, and is acted on here rather than one period later.
        if (input_->closeRequested()) {
            closed_ = true;
            machine_.requestPowerOff();
        }
    }
}

void HostSync::applyCommands() {
    input_->takeCommands(commands_);
    // Without a target the commands are still taken from the queue, and dropped.
    if (hotkeys_ == nullptr) return;
    for (const HotkeyAction action : commands_) hotkeys_->act(action);
}

void HostSync::holdWhilePaused() {
    // Everything up to the pause is heard (the mix's clock ticks on the same
    // milliseconds, just before this); then the device stops where it is.
    if (audio_ != nullptr) audio_->setPaused(true);
    while (hotkeys_->paused() && !input_->closeRequested()) {
        input_->waitForCommand();
        applyCommands();  // a screenshot of the paused picture, a recording started at this instant
    }
    if (audio_ != nullptr) audio_->setPaused(false);
    // The pause is no debt to make up: the wall clock starts again from here.
    if (paced_) anchor();
}

void HostSync::pace() {
    // Stays empty without a device level, leaving the pacer only the two clocks.
    std::optional<Pacer::AudioFill> fill;
    if (audio_ != nullptr) {
        if (const auto level = audio_->level()) fill = Pacer::AudioFill{level->queued, level->target};
    }
    const pc::Nanoseconds sleep = pacer_.sleepFor(machine_.now(), wallNow(), fill);
    // The priority is settled before the sleep, so it already holds when the thread wakes.
    switch (priority_.paced(sleep > 0, wallNow())) {
        case MachinePriority::Change::Ahead:
            priority_.granted(GoAheadOfOrdinaryWork());
            break;
        case MachinePriority::Change::Ordinary:
            GoBackAmongOrdinaryWork();
            break;
        case MachinePriority::Change::None:
            break;
    }
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
}

}  // namespace host
