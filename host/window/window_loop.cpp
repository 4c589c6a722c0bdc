/*
 * Runs the window on the thread that calls run(), showing the machine's pictures and handing keys
 * and close requests to HostInput. The notify calls, setTitle() and showMessage() may come from
 * the machine's thread and leave the display alone: they push an SDL event, which handle() acts on
 * here. A picture event only schedules present() for the next refresh slot, so several pictures
 * within one slot cost one drawing. A close request does not end the loop; run() returns after
 * notifyFinished().
 */
#include "host/window/window_loop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "host/options/key_map.h"
#include "host/window/on_screen_message.h"

namespace host {
namespace {

long long RealtimeNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // Widened before the multiplication, which a 32-bit time_t would overflow: 2 s and 5 ns give
    // 2000000005.
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

}  // namespace

// The display must report a refresh rate other than zero, as it is the divisor here: 60 Hz gives a
// period of about 16.7 ms.
WindowLoop::WindowLoop(SdlDisplay& display, HostInput& input, FrameMailbox& mailbox)
    : display_(display),
      input_(input),
      mailbox_(mailbox),
      refreshPeriod_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / display.refreshHz()),
      pointerHideAt_(Clock::now() + kPointerIdle) {
    const Uint32 first = SDL_RegisterEvents(4);
    if (first != static_cast<Uint32>(-1)) {
        pictureEvent_ = first;
        finishedEvent_ = first + 1;
        titleEvent_ = first + 2;
        messageEvent_ = first + 3;
    }
    if (const char* path = std::getenv("XP_PRESENT_LOG"); path != nullptr && *path != '\0')
        log_ = std::fopen(path, "w");
}

WindowLoop::~WindowLoop() {
    if (log_ != nullptr) std::fclose(log_);
    SDL_ShowCursor(SDL_ENABLE);
}

void WindowLoop::notifyPicture() {
    // At most one picture event waits in the queue: the flag stays set until handle() receives it,
    // and mailbox_.take() yields the newest picture anyway.
    if (picturePosted_.exchange(true)) return;
    SDL_Event event{};
    event.type = pictureEvent_;
    SDL_PushEvent(&event);
}

void WindowLoop::notifyFinished() {
    SDL_Event event{};
    event.type = finishedEvent_;
    SDL_PushEvent(&event);
}

void WindowLoop::setTitle(std::string title) {
    {
        // The event carries no text: handle() reads title_ under the same lock, so of several
        // titles set quickly the last one is shown.
        const std::lock_guard lock(titleMutex_);
        title_ = std::move(title);
    }
    SDL_Event event{};
    event.type = titleEvent_;
    SDL_PushEvent(&event);
}

void WindowLoop::showMessage(std::string message) {
    {
        const std::lock_guard lock(titleMutex_);
        message_ = std::move(message);
    }
    SDL_Event event{};
    event.type = messageEvent_;
    SDL_PushEvent(&event);
}

// The first slot strictly after t on a grid counted from epoch_. With a period of 10 ms, 25 ms
// gives 25 / 10 + 1 = 3, so 30 ms; exactly 30 ms gives 40.
WindowLoop::Clock::time_point WindowLoop::refreshAfter(Clock::time_point t) const {
    const auto slots = (t - epoch_) / refreshPeriod_ + 1;
    return epoch_ + slots * refreshPeriod_;
}

void WindowLoop::run() {
    display_.prepare();  // while the machine starts up
    while (!finished_) {
        const Clock::time_point now = Clock::now();
        Clock::time_point wake = now + std::chrono::milliseconds(500);
        if (pending_) wake = std::min(wake, nextPresent_);
        if (pointerShown_) wake = std::min(wake, pointerHideAt_);
        if (messageShown_) wake = std::min(wake, messageUntil_);
        // Rounded up, as a wait cut from 2.3 ms to 2 would end before the deadline and spin; kept
        // from going negative, since SDL takes -1 as waiting without limit.
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, Clock::duration::zero()));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(waitMs.count())) != 0) {
            handle(event);
            while (!finished_ && SDL_PollEvent(&event) != 0) handle(event);
        }
        const Clock::time_point after = Clock::now();
        if (pending_ && after >= nextPresent_) present();
        if (messageShown_ && after >= messageUntil_) {
            display_.setMessage({});
            messageShown_ = false;
        }
        if (pointerShown_ && after >= pointerHideAt_) {
            SDL_ShowCursor(SDL_DISABLE);
            pointerShown_ = false;
        }
    }
}

void WindowLoop::present() {
    pending_ = false;
    const FrameMailbox::Picture* picture = mailbox_.take();
    // Happens when a picture's event is handled after an earlier present() has already taken that
    // picture.
    if (picture == nullptr) return;
    shownAny_ = true;
    // show() returns false when nothing changed, so the log holds just the pictures that altered
    // the window.
    if (display_.show(picture->frame) && log_ != nullptr) {
        std::fprintf(log_, "%lld %llu %lld\n", RealtimeNs(), static_cast<unsigned long long>(picture->frameNumber),
                     static_cast<long long>(picture->virtualTime));
    }
}

void WindowLoop::handle(const SDL_Event& event) {
    if (event.type == pictureEvent_) {
        // Cleared before the picture is taken, so that one published from now on posts its own
        // event and is not missed.
        picturePosted_.store(false);
        if (!pending_) {
            pending_ = true;
            // The first picture at once; then each in step with the display.
            nextPresent_ = shownAny_ ? refreshAfter(Clock::now()) : Clock::now();
        }
        return;
    }
    if (event.type == finishedEvent_) {
        finished_ = true;
        return;
    }
    if (event.type == titleEvent_) {
        const std::lock_guard lock(titleMutex_);
        display_.setTitle(title_);
        return;
    }
    if (event.type == messageEvent_) {
        std::string message;
        {
            const std::lock_guard lock(titleMutex_);
            message = message_;
        }
        display_.setMessage(message);
        messageShown_ = true;
        messageUntil_ = Clock::now() + kMessageShown;
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
            input_.requestClose();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    input_.requestClose();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                    display_.resized();
                    display_.redraw();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys held while the focus went elsewhere (Alt of Alt+Tab) come up.
                    for (const auto& [make, extended] : held_) input_.add(KeyEvent{make, extended, false});
                    held_.clear();
                    // Their key-up goes elsewhere too; left in the set, the next press would count
                    // as a repeat and do nothing.
                    hotkeysHeld_.clear();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEMOTION:
            if (!pointerShown_) {
                SDL_ShowCursor(SDL_ENABLE);
                pointerShown_ = true;
            }
            pointerHideAt_ = Clock::now() + kPointerIdle;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event.key);
            break;
        default:
            break;
    }
}

void WindowLoop::handleKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool down = key.type == SDL_KEYDOWN;
    if (code == SDL_SCANCODE_RETURN) {
        if (down && (key.keysym.mod & KMOD_ALT) != 0) {
            if (key.repeat == 0) display_.toggleFullscreen();
            // Remembered so that the matching key-up is kept from the PC even if Alt was let go
            // first.
            swallowedEnter_ = true;
            return;
        }
        if (!down && swallowedEnter_) {
            swallowedEnter_ = false;
            return;
        }
    }
    // A key already in hotkeysHeld_ stays a hotkey until its own release, even if a modifier goes
    // up first, and insert() lets just the first press give a command.
    if (down && (hotkeysHeld_.contains(code) || HotkeyActionFor(code, key.keysym.mod) != HotkeyAction::None)) {
        if (hotkeysHeld_.insert(code).second) input_.addCommand(HotkeyActionFor(code, key.keysym.mod));
        return;
    }
    if (!down && hotkeysHeld_.erase(code) != 0) return;
    // A held key: the virtual keyboard's own typematic repeats it.
    if (down && key.repeat != 0) return;
    const auto pcKey = PcKeyForUsbUsage(code);
    if (!pcKey) return;
    const std::pair held{pcKey->makeCode, pcKey->extended};
    if (down) {
        held_.insert(held);
    } else if (held_.erase(held) == 0) {
        // A release whose press was not passed on, or that the loss of focus has already sent, is
        // dropped.
        return;
    }
    input_.add(KeyEvent{pcKey->makeCode, pcKey->extended, down});
}

}  // namespace host
