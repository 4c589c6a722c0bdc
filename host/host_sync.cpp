#include "host/host_sync.h"

#include <SDL2/SDL.h>

#include <thread>

#include "host/key_map.h"
#include "pc/keyboard.h"
#include "pc/mixer.h"

namespace host {

HostSync::HostSync(pc::Machine& machine, SdlDisplay* display, FramePresenter* presenter, SdlAudio* audio)
    : machine_(machine), display_(display), presenter_(presenter), audio_(audio) {}

pc::Nanoseconds HostSync::wallNow() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wallStart_).count();
}

void HostSync::start() {
    machine_.scheduler().add(*this);
    wallStart_ = Clock::now();
    pacer_.start(machine_.now(), 0);
    due = machine_.now() + kPeriodNs;
}

void HostSync::fire(pc::Nanoseconds firedAt) {
    if (display_ != nullptr && ++syncsSinceEvents_ >= kSyncsPerEventPoll) {
        syncsSinceEvents_ = 0;
        pollEvents();
    }
    machine_.mixer().renderUntil(machine_.now());
    pace();
    due = firedAt + kPeriodNs;
}

void HostSync::pace() {
    const pc::Nanoseconds sleep =
        pacer_.sleepFor(machine_.now(), wallNow(), audio_ != nullptr ? audio_->queued() : std::nullopt);
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
}

void HostSync::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                closed_ = true;
                machine_.requestPowerOff();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closed_ = true;
                    machine_.requestPowerOff();
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    presenter_->requestRedraw();
                    display_->redraw();
                }
                break;
            case SDL_KEYDOWN: {
                const SDL_Scancode code = event.key.keysym.scancode;
                if (code == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0) {
                    if (event.key.repeat == 0) display_->toggleFullscreen();
                    swallowedEnter_ = true;
                    break;
                }
                // A held key: the virtual keyboard's own typematic repeats it.
                if (event.key.repeat != 0) break;
                if (const auto key = PcKeyForUsbUsage(code)) {
                    machine_.keyboard().pressKey(key->makeCode, key->extended);
                    ++keyPresses_;
                }
                break;
            }
            case SDL_KEYUP: {
                const SDL_Scancode code = event.key.keysym.scancode;
                if (code == SDL_SCANCODE_RETURN && swallowedEnter_) {
                    swallowedEnter_ = false;
                    break;
                }
                if (const auto key = PcKeyForUsbUsage(code)) machine_.keyboard().releaseKey(key->makeCode, key->extended);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace host
