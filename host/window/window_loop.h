// The window's thread: waits for host events with a timeout (never a busy
// poll), hands keys and the window's close to the machine thread, and at
// each host refresh shows the latest complete picture the machine
// published, if there is a new one. The window's own hotkeys
// (host/window/hotkey_action.h) go to the machine thread as commands, and neither
// their press nor their release reaches the virtual keyboard. Alt+Enter
// toggles fullscreen; the mouse pointer hides over the window after 2 s
// without moving. A message shows over the picture for a few seconds.
//
// With XP_PRESENT_LOG=FILE in the environment, each picture shown is logged
// as a line "WALL_NS FRAME VIRTUAL_NS" (wall clock: CLOCK_REALTIME; FRAME:
// the VGA frame it was shown in), for the benchmark that counts repeated and
// skipped frames.
#pragma once

#include <SDL2/SDL_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "host/window/host_input.h"
#include "host/window/sdl_display.h"
#include "host/window/triple_buffer.h"

namespace host {

class WindowLoop {
public:
    static constexpr std::chrono::milliseconds kPointerIdle{2000};

    WindowLoop(SdlDisplay& display, HostInput& input, FrameMailbox& mailbox);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Any thread: a picture was published / the machine has finished.
    void notifyPicture();
    void notifyFinished();
    // Any thread: the window's title from now on.
    void setTitle(std::string title);
    // Any thread: a line over the picture for kMessageShown (host/window/on_screen_message.h).
    void showMessage(std::string message);

    // Until notifyFinished().
    void run();

private:
    using Clock = std::chrono::steady_clock;
    void handle(const SDL_Event& event);
    void handleKey(const SDL_KeyboardEvent& key);
    void present();
    Clock::time_point refreshAfter(Clock::time_point t) const;

    SdlDisplay& display_;
    HostInput& input_;
    FrameMailbox& mailbox_;
    Uint32 pictureEvent_ = 0, finishedEvent_ = 0, titleEvent_ = 0, messageEvent_ = 0;
    std::mutex titleMutex_;  // for both texts
    std::string title_;
    std::string message_;
    bool messageShown_ = false;
    Clock::time_point messageUntil_{};
    std::atomic<bool> picturePosted_{false};
    bool finished_ = false;

    Clock::time_point epoch_ = Clock::now();
    Clock::duration refreshPeriod_;
    Clock::time_point nextPresent_{};
    bool pending_ = false;  // a picture waits for the next refresh
    bool shownAny_ = false;

    std::set<std::pair<std::uint8_t, bool>> held_;  // keys down on the machine's keyboard
    bool swallowedEnter_ = false;                   // the Enter of Alt+Enter is not the machine's
    std::set<SDL_Scancode> hotkeysHeld_;            // pressed as hotkeys: their repeats and release are ours
    Clock::time_point pointerHideAt_;
    bool pointerShown_ = true;
    std::FILE* log_ = nullptr;
};

}  // namespace host
