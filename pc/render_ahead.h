// A sound source's renderer on a thread of its own. The machine queues, in
// order, the frames the mixer asks for and the register writes between them;
// the thread runs them in that same order, so the output is the one the
// machine's own thread would have made, and the mixer collects it later.
//
//   queueWrite(r, v); queueRender(f, n); ...   machine thread, never waits
//   collect(f, out, n)                          waits until those frames are done
//
// At most kAheadFrames frames may be queued and not yet collected. Renders
// run straight into the ring the frames are collected from. A run of renders
// with no write between is one render when the source sounds the same
// however its frames are cut, and is said to be ready once, at its end,
// either way: the two threads meet on that word, and each time costs a cache
// line passed between cores.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pc {

class RenderAhead {
public:
    // 1.3 s at the mixer's rate; a larger ring no longer stays in the
    // thread's cache, and the fastest core slows down by more than it gains.
    static constexpr std::size_t kAheadFrames = std::size_t{1} << 16;

    // produce(firstFrame, out, frames) ADDs the frames into out (zeroed);
    // apply(reg, value) writes a register. Both run on the thread only.
    // joinRenders: produce() gives the same frames however they are cut.
    using Produce = std::function<void(std::int64_t, float*, std::size_t)>;
    using Apply = std::function<void(std::uint8_t, std::uint8_t)>;

    RenderAhead(Produce produce, Apply apply, bool joinRenders);
    ~RenderAhead();
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    void queueWrite(std::uint8_t reg, std::uint8_t value);
    // Frames after the last ones queued, at most kMaxRenderFrames of them.
    void queueRender(std::int64_t firstFrame, std::size_t frames);
    // Frames before this one are done and may be collected.
    std::int64_t readyUntil();
    // Returns once frames before `end`, which must have been queued, are done.
    void awaitFrame(std::int64_t end);
    // ADDs the next frames, which must have been queued, into out.
    void collect(std::int64_t firstFrame, float* out, std::size_t frames);
    // Returns once every queued command has run: the caller may then use
    // the source's state itself.
    void drain();

    static constexpr std::size_t kMaxRenderFrames = 4096;
    // Queued frames are handed to the thread in batches of about this many.
    static constexpr std::size_t kBatchFrames = 2048;

private:
    struct Command {
        std::int64_t firstFrame = 0;  // a render: its frames; a write: -1
        std::uint32_t frames = 0;
        std::uint8_t reg = 0, value = 0;
    };

    void publish();
    void work();
    void runRender(const Command& command);
    // Frames before `ready` are done: told to a waiter that wants them.
    void tellReady(std::int64_t ready);

    Produce produce_;
    Apply apply_;
    bool joinRenders_;
    std::vector<Command> local_;  // machine thread: not yet handed over
    std::size_t localFrames_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;  // commands arrived, or stop
    std::condition_variable done_;  // frames finished, or the queue ran empty
    std::vector<Command> shared_;
    std::uint64_t handedOver_ = 0, finished_ = 0;  // commands
    bool stop_ = false;
    // Frames before readyUntil_ are done; a waiter wants them up to waitingFor_.
    std::atomic<std::int64_t> readyUntil_{INT64_MIN};
    std::atomic<std::int64_t> waitingFor_{INT64_MAX};
    std::atomic<bool> draining_{false};

    // Frame f at f % kAheadFrames; a render that passes the end is made
    // past it, into room for kMaxRenderFrames more, and moved to the start.
    std::vector<float> ring_;
    std::thread thread_;
};

}  // namespace pc
