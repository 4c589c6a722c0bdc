// What the window's thread hands the machine's: key presses and releases in
// the order they came, the window's own hotkeys and the window's close. The
// machine thread applies them at its next millisecond (HostSync), or, while
// the virtual PC is paused, as they come (waitForCommand).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/window/hotkey_action.h"

namespace host {

struct KeyEvent {
    std::uint8_t makeCode = 0;
    bool extended = false;
    bool pressed = true;
};

class HostInput {
public:
    void add(const KeyEvent& event) {
        const std::lock_guard lock(mutex_);
        keys_.push_back(event);
        keysPending_.store(true, std::memory_order_release);
    }
    // The keys since the last call (empty most of the time, without taking the lock).
    void takeKeys(std::vector<KeyEvent>& out) {
        out.clear();
        if (!keysPending_.load(std::memory_order_acquire)) return;
        const std::lock_guard lock(mutex_);
        out.swap(keys_);
        keysPending_.store(false, std::memory_order_relaxed);
    }

    void addCommand(HotkeyAction action) {
        {
            const std::lock_guard lock(mutex_);
            commands_.push_back(action);
            commandsPending_.store(true, std::memory_order_release);
        }
        arrived_.notify_all();
    }
    // The hotkeys since the last call, as takeKeys.
    void takeCommands(std::vector<HotkeyAction>& out) {
        out.clear();
        if (!commandsPending_.load(std::memory_order_acquire)) return;
        const std::lock_guard lock(mutex_);
        out.swap(commands_);
        commandsPending_.store(false, std::memory_order_relaxed);
    }
    // Blocks until a hotkey or the window's close is pending.
    void waitForCommand() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !commands_.empty() || close_.load(); });
    }

    void requestClose() {
        {
            const std::lock_guard lock(mutex_);
            close_.store(true);
        }
        arrived_.notify_all();
    }
    bool closeRequested() const { return close_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<KeyEvent> keys_;
    std::vector<HotkeyAction> commands_;
    std::atomic<bool> keysPending_{false}, commandsPending_{false};
    std::atomic<bool> close_{false};
};

}  // namespace host
