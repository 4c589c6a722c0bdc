/*
 * Moves a sound source's work to a second thread in batches. Writes and renders gather in local_,
 * which belongs to the queueing thread; publish() appends them to shared_ under mutex_, and work()
 * swaps the whole list out and runs it unlocked. Rendered frames return through ring_, announced
 * by readyUntil_, while handedOver_ and finished_ count commands so that drain() can tell when
 * nothing is left.
 */
#include "pc/render_ahead.h"

#include <algorithm>
#include <stdexcept>

#include "pc/ring_index.h"

namespace pc {

RenderAhead::RenderAhead(Produce produce, Apply apply, bool joinRenders)
    : produce_(std::move(produce)),
      apply_(std::move(apply)),
      joinRenders_(joinRenders),
      ring_(kAheadFrames + kMaxRenderFrames) {
    local_.reserve(1024);
}

// Commands already in shared_ still run before the thread ends; those left in local_ are dropped.
RenderAhead::~RenderAhead() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, or the thread could test stop_, miss the change and sleep through
        // the notify.
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RenderAhead::queueWrite(std::uint8_t reg, std::uint8_t value) { local_.push_back(Command{-1, 0, reg, value}); }

void RenderAhead::queueRender(std::int64_t firstFrame, std::size_t frames) {
    if (frames > kMaxRenderFrames) throw std::logic_error("render ahead: too many frames at once");
    Command* last = local_.empty() ? nullptr : &local_.back();
    // A write carries firstFrame -1, so it ends a run. Frames 1000 to 1511 followed by a render of
    // 512 from 1512 become one command of 1024.
    if (joinRenders_ && last != nullptr && last->firstFrame >= 0 && last->firstFrame + last->frames == firstFrame &&
        last->frames + frames <= kMaxRenderFrames) {
        last->frames += static_cast<std::uint32_t>(frames);
    } else {
        local_.push_back(Command{firstFrame, static_cast<std::uint32_t>(frames), 0, 0});
    }
    localFrames_ += frames;
    // Writes add no frames, so on their own they stay in local_ until a later render, awaitFrame()
    // or drain() publishes them.
    if (localFrames_ >= kBatchFrames) publish();
}

void RenderAhead::publish() {
    if (local_.empty()) return;
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    {
        const std::lock_guard lock(mutex_);
        shared_.insert(shared_.end(), local_.begin(), local_.end());
        handedOver_ += local_.size();
    }
    local_.clear();
    localFrames_ = 0;
    wake_.notify_one();
}

std::int64_t RenderAhead::readyUntil() { return readyUntil_.load(std::memory_order_acquire); }

void RenderAhead::awaitFrame(std::int64_t end) {
    if (readyUntil_.load(std::memory_order_acquire) >= end) return;
    // The wanted frames may still sit in local_, and the wait below would then never end.
    publish();
    std::unique_lock lock(mutex_);
    waitingFor_.store(end);
    done_.wait(lock, [&] { return readyUntil_.load() >= end; });
    waitingFor_.store(INT64_MAX);
}

void RenderAhead::collect(std::int64_t firstFrame, float* out, std::size_t frames) {
    const std::int64_t end = firstFrame + static_cast<std::int64_t>(frames);
    awaitFrame(end);
    ForRing<kAheadFrames>(firstFrame, frames, [&](std::size_t n, std::size_t i) { out[n] += ring_[i]; });
}

void RenderAhead::drain() {
    publish();
    std::unique_lock lock(mutex_);
    // The thread raises finished_ under the mutex before it looks at draining_, so a batch that
    // ends during the wait is sure to notify.
    draining_.store(true);
    done_.wait(lock, [&] { return finished_ == handedOver_; });
    draining_.store(false);
}

void RenderAhead::work() {
    std::vector<Command> commands;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !shared_.empty(); });
            if (shared_.empty()) return;  // stopped with nothing left
            commands.swap(shared_);
        }
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const Command& command = commands[i];
            if (command.firstFrame < 0) {
                apply_(command.reg, command.value);
                continue;
            }
            runRender(command);
            const bool runGoesOn = i + 1 < commands.size() && commands[i + 1].firstFrame >= 0;
            if (!runGoesOn) tellReady(command.firstFrame + command.frames);
        }
        {
            const std::lock_guard lock(mutex_);
            finished_ += commands.size();
        }
        if (draining_.load()) done_.notify_all();
        commands.clear();
    }
}

void RenderAhead::runRender(const Command& command) {
    const std::size_t start = static_cast<std::size_t>(command.firstFrame) % kAheadFrames;
    float* out = ring_.data() + start;
    std::fill_n(out, command.frames, 0.0f);
    produce_(command.firstFrame, out, command.frames);
    // A render of 1,024 frames from slot 65,000 ends at 66,024; the 488 past the end move to slots
    // 0 to 487.
    if (start + command.frames > kAheadFrames) {
        std::copy(ring_.begin() + kAheadFrames, ring_.begin() + static_cast<std::ptrdiff_t>(start + command.frames),
                  ring_.begin());
    }
}

void RenderAhead::tellReady(std::int64_t ready) {
    readyUntil_.store(ready);  // sequentially consistent with waitingFor_: no wake-up is lost
    if (ready >= waitingFor_.load()) {
        const std::lock_guard lock(mutex_);  // the waiter is in wait() or has not checked yet
        done_.notify_all();
    }
}

}  // namespace pc
