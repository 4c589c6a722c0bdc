#include "host/capture/ffv1_lanes.h"

extern "C" {
#include <libavutil/error.h>
}

#include <stdexcept>

namespace host {
namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

Ffv1Lanes::Ffv1Lanes(int lanes, const std::function<AVCodecContext*()>& open, std::function<void(AVPacket*)> write)
    : lanes_(static_cast<std::size_t>(std::max(lanes, 1))), write_(std::move(write)) {
    for (Lane& lane : lanes_) {
        lane.codec = open();
        gop_ = std::max(lane.codec->gop_size, 1);
        for (int i = 0; i < gop_; ++i) {
            AVFrame* frame = av_frame_alloc();
            if (frame == nullptr) throw std::runtime_error("out of memory");
            frame->format = lane.codec->pix_fmt;
            frame->width = lane.codec->width;
            frame->height = lane.codec->height;
            if (av_frame_get_buffer(frame, 0) < 0) {
                av_frame_free(&frame);
                throw std::runtime_error("cannot allocate a frame");
            }
            lane.free.push_back(frame);
        }
    }
    // Threads start once every lane is built, so a throw above meets no joinable std::thread,
    // whose destruction would end the program. lanes_ keeps its size from here on, so the captured
    // references stay valid.
    for (Lane& lane : lanes_) lane.thread = std::thread([this, &lane] { work(lane); });
}

Ffv1Lanes::~Ffv1Lanes() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (Lane& lane : lanes_) {
        if (lane.thread.joinable()) lane.thread.join();
        for (AVFrame* frame : lane.free) av_frame_free(&frame);
        for (AVFrame* frame : lane.todo) av_frame_free(&frame);
        for (AVPacket* packet : lane.done) av_packet_free(&packet);
        avcodec_free_context(&lane.codec);
    }
}

void Ffv1Lanes::work(Lane& lane) {
    for (;;) {
        AVFrame* frame = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !lane.todo.empty() || stopping_; });
            if (lane.todo.empty()) return;
            frame = lane.todo.front();
            lane.todo.pop_front();
            lane.busy = true;
        }
        std::vector<AVPacket*> packets;
        std::string problem;
        // Encoding runs without the lock; until the destructor joins this thread, it alone uses
        // the codec, so lanes work at the same time.
        int status = avcodec_send_frame(lane.codec, frame);
        while (status >= 0) {
            AVPacket* packet = av_packet_alloc();
            if (packet == nullptr) {
                problem = "out of memory";
                break;
            }
            status = avcodec_receive_packet(lane.codec, packet);
            if (status < 0) {
                av_packet_free(&packet);
                break;
            }
            packets.push_back(packet);
        }
        // EAGAIN is the normal way out of the loop: the encoder has handed over what it had and
        // wants another frame.
        if (problem.empty() && status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
            problem = "encoder failed (" + AvError(status) + ")";
        }
        {
            const std::lock_guard lock(mutex_);
            for (AVPacket* packet : packets) lane.done.push_back(packet);
            lane.free.push_back(frame);
            lane.busy = false;
            if (!problem.empty() && error_.empty()) error_ = problem;
        }
        // Lanes and caller wait on the same variable, so notify_one could wake a thread that has
        // nothing to do and leave the right one asleep.
        changed_.notify_all();
    }
}

void Ffv1Lanes::throwIfFailed() const {
    if (!error_.empty()) throw std::runtime_error(error_);
}

// Call with the lock held; it is held again on return and on a throw, though released around each
// write_.
void Ffv1Lanes::writeReady(std::unique_lock<std::mutex>& lock, bool all) {
    while (written_ < added_) {
        // With groups of 10 and 3 lanes, packet 34 is in group 3, and 3 % 3 gives lane 0. add()
        // picks the lane by the same sum.
        Lane& lane = lanes_[static_cast<std::size_t>((written_ / gop_) % static_cast<std::int64_t>(lanes_.size()))];
        if (lane.done.empty()) {
            if (!all) return;
            changed_.wait(lock, [&] { return !lane.done.empty() || !error_.empty(); });
            throwIfFailed();
            continue;
        }
        AVPacket* packet = lane.done.front();
        lane.done.pop_front();
        // Counted before the callback, so a packet whose write_ throws is not tried again.
        ++written_;
        lock.unlock();
        try {
            write_(packet);
        } catch (...) {
            av_packet_free(&packet);
            lock.lock();
            throw;
        }
        av_packet_free(&packet);
        lock.lock();
    }
}

void Ffv1Lanes::add(const std::function<void(AVFrame&)>& fill) {
    std::unique_lock lock(mutex_);
    throwIfFailed();
    Lane& lane = lanes_[static_cast<std::size_t>((added_ / gop_) % static_cast<std::int64_t>(lanes_.size()))];
    while (lane.free.empty()) {
        writeReady(lock, false);
        if (!lane.free.empty()) break;
        // The third condition lets the caller write finished packets while it waits for a frame.
        changed_.wait(lock, [&] {
            return !lane.free.empty() || !error_.empty() ||
                !lanes_[static_cast<std::size_t>((written_ / gop_) % static_cast<std::int64_t>(lanes_.size()))]
                     .done.empty();
        });
        throwIfFailed();
    }
    AVFrame* copy = lane.free.back();
    lane.free.pop_back();
    lock.unlock();
    // The encoder may still hold a reference to this frame's buffer; then this gives the frame a
    // new one, so fill() can't alter a picture in use.
    const int status = av_frame_make_writable(copy);
    if (status >= 0) fill(*copy);
    lock.lock();
    if (status < 0) {
        lane.free.push_back(copy);
        throw std::runtime_error("cannot write a frame (" + AvError(status) + ")");
    }
    copy->pts = added_++;
    lane.todo.push_back(copy);
    changed_.notify_all();
    writeReady(lock, false);
}

void Ffv1Lanes::finish() {
    std::unique_lock lock(mutex_);
    writeReady(lock, true);
    throwIfFailed();
}

}  // namespace host
