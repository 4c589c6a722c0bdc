// What the window's thread hands the machine's: key presses and releases in
// the order they came, and the window's close. The machine thread applies
// them at its next millisecond (HostSync).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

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
        pending_.store(true, std::memory_order_release);
    }
    // The keys since the last call (empty most of the time, without taking the lock).
    void takeKeys(std::vector<KeyEvent>& out) {
        out.clear();
        if (!pending_.load(std::memory_order_acquire)) return;
        const std::lock_guard lock(mutex_);
        out.swap(keys_);
        pending_.store(false, std::memory_order_relaxed);
    }

    void requestClose() { close_.store(true); }
    bool closeRequested() const { return close_.load(); }

private:
    std::mutex mutex_;
    std::vector<KeyEvent> keys_;
    std::atomic<bool> pending_{false};
    std::atomic<bool> close_{false};
};

}  // namespace host
