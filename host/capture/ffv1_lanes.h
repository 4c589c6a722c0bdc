// FFV1 encoded by several encoders side by side: each group of pictures (a
// key frame and the frames that follow it, which are coded against nothing
// before the key frame) goes to the next encoder in turn, on its own thread,
// and the packets are written in frame order. Every encoder has the same
// settings and starts each of its groups at a key frame, so the packets are
// those one encoder would make, byte for byte, only sooner. Frames are copied
// into frames of each encoder's own, allocated once: a group's worth, so that
// a whole group is handed over while the encoder works on it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class Ffv1Lanes {
public:
    // open(): a new encoder context, opened, with gop_size frames to a group;
    // write(packet): the next packet in frame order (the caller's to use, not free).
    Ffv1Lanes(int lanes, const std::function<AVCodecContext*()>& open, std::function<void(AVPacket*)> write);
    ~Ffv1Lanes();
    Ffv1Lanes(const Ffv1Lanes&) = delete;
    Ffv1Lanes& operator=(const Ffv1Lanes&) = delete;

    // The next frame: fill() writes it into a frame of the encoder it goes
    // to (pts set here). Throws std::runtime_error on an encoder's failure.
    void add(const std::function<void(AVFrame&)>& fill);
    // Every packet written.
    void finish();

private:
    struct Lane {
        AVCodecContext* codec = nullptr;
        std::vector<AVFrame*> free;
        std::deque<AVFrame*> todo;
        std::deque<AVPacket*> done;
        bool busy = false;
        std::thread thread;
    };
    void work(Lane& lane);
    // Writes the packets that are next in order; with `all`, waits for every one.
    void writeReady(std::unique_lock<std::mutex>& lock, bool all);
    void throwIfFailed() const;

    std::vector<Lane> lanes_;
    int gop_ = 1;
    std::function<void(AVPacket*)> write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t added_ = 0, written_ = 0;
    bool stopping_ = false;
    std::string error_;
};

}  // namespace host
