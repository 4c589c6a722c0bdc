// Sound frames from one thread to another without a lock: the machine thread
// writes the converted sound, the audio device's callback reads it. One
// writer, one reader. Capacity, writes and reads count whole frames (one
// sample of every channel), so a full ring drops whole frames and the reader
// never starts in the middle of one.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {

class AudioRing {
public:
    AudioRing(std::size_t capacityFrames, std::size_t frameBytes)
        : frameBytes_(frameBytes), capacity_(capacityFrames), bytes_(capacityFrames * frameBytes) {}

    std::size_t frameBytes() const { return frameBytes_; }
    std::size_t capacity() const { return capacity_; }  // frames
    std::size_t size() const {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }

    // Writer: as many of the `frames` frames at `data` as fit; returns how many that was.
    std::size_t write(const std::uint8_t* data, std::size_t frames) {
        const std::size_t w = written_.load(std::memory_order_relaxed);
        const std::size_t free = capacity_ - (w - read_.load(std::memory_order_acquire));
        frames = std::min(frames, free);
        copy(w, frames,
             [&](std::size_t at, std::size_t n, std::size_t done) { std::memcpy(&bytes_[at], data + done, n); });
        written_.store(w + frames, std::memory_order_release);
        return frames;
    }

    // Reader: up to `frames` frames; returns how many it got.
    std::size_t read(std::uint8_t* out, std::size_t frames) {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        frames = std::min(frames, written_.load(std::memory_order_acquire) - r);
        copy(r, frames,
             [&](std::size_t at, std::size_t n, std::size_t done) { std::memcpy(out + done, &bytes_[at], n); });
        read_.store(r + frames, std::memory_order_release);
        return frames;
    }

private:
    // `piece(byte offset in the ring, bytes, bytes done before)` once or twice.
    template <typename Copy>
    void copy(std::size_t position, std::size_t frames, Copy&& piece) const {
        const std::size_t at = position % capacity_;
        const std::size_t first = std::min(frames, capacity_ - at);
        piece(at * frameBytes_, first * frameBytes_, std::size_t{0});
        if (first < frames) piece(std::size_t{0}, (frames - first) * frameBytes_, first * frameBytes_);
    }

    std::size_t frameBytes_;
    std::size_t capacity_;
    std::vector<std::uint8_t> bytes_;
    std::atomic<std::size_t> written_{0};  // frames ever written
    std::atomic<std::size_t> read_{0};     // frames ever read
};

}  // namespace host
