/*
 * Keeps the machine in step with the wall clock from inside its own scheduler: each firing applies
 * the window's input, renders the sound up to now, sleeps if the pacer says so and sets the next
 * due time.
 */
#include "host/host_sync.h"

#include <thread>

#include "pc/keyboard.h"
#include "pc/mixer.h"

namespace host {

HostSync::HostSync(pc::Machine& machine, HostInput* input, SdlAudio* audio)
    : machine_(machine), input_(input), audio_(audio) {}

pc::Nanoseconds HostSync::wallNow() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wallStart_).count();
}

void HostSync::start() {
    machine_.scheduler().add(*this);
    wallStart_ = Clock::now();
    // Pairs the machine's present time with wall time 0, the origin wallNow() counts from.
    pacer_.start(machine_.now(), 0);
    due = machine_.now() + kPeriodNs;
}

void HostSync::fire(pc::Nanoseconds firedAt) {
    if (input_ != nullptr) applyInput();
    machine_.mixer().renderUntil(machine_.now());
    pace();
    // Counted from the firing time, not from after the sleep: fired at 5,000,000 ns, it is due
    // again at 6,000,000.
    due = firedAt + kPeriodNs;
}

void HostSync::applyInput() {
    // closed_ lets the power-off be requested once, though closeRequested() stays true.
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
}

void HostSync::pace() {
    std::optional<Pacer::AudioFill> fill;
    if (audio_ != nullptr) {
        if (const auto level = audio_->level()) fill = Pacer::AudioFill{level->queued, level->target};
    }
    const pc::Nanoseconds sleep = pacer_.sleepFor(machine_.now(), wallNow(), fill);
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
}

}  // namespace host
