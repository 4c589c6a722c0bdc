// The latest complete picture, from the machine thread (which renders one at
// a vertical retrace) to the window's thread (which shows the latest at each
// host refresh): three frames, so that neither side ever waits for the other
// longer than a pointer swap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "pc/types.h"
#include "pc/vga.h"

namespace host {

class FrameMailbox {
public:
    struct Picture {
        pc::RgbFrame frame;
        std::uint64_t frameNumber = 0;  // the VGA's frame it was shown in
        pc::Nanoseconds virtualTime = 0;
    };

    // Called (on the machine thread) after each publish, e.g. to wake the window's thread.
    explicit FrameMailbox(std::function<void()> published) : published_(std::move(published)) {}

    // Machine thread: the picture to render into, then publish() it.
    Picture& back() { return *back_; }
    void publish() {
        {
            const std::lock_guard lock(mutex_);
            std::swap(back_, middle_);
            fresh_ = true;
        }
        if (published_) published_();
    }

    // Window thread: the latest published picture, when there is one it has not taken.
    const Picture* take() {
        const std::lock_guard lock(mutex_);
        if (!fresh_) return nullptr;
        std::swap(front_, middle_);
        fresh_ = false;
        return front_.get();
    }

private:
    std::function<void()> published_;
    std::mutex mutex_;
    std::unique_ptr<Picture> back_ = std::make_unique<Picture>();
    std::unique_ptr<Picture> middle_ = std::make_unique<Picture>();
    std::unique_ptr<Picture> front_ = std::make_unique<Picture>();
    bool fresh_ = false;
};

}  // namespace host
