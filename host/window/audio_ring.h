// Bytes from one thread to another without a lock: the machine thread
// writes the converted sound, the audio device's callback reads it. One
// writer, one reader.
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
    explicit AudioRing(std::size_t capacity) : bytes_(capacity) {}

    std::size_t capacity() const { return bytes_.size(); }
    std::size_t size() const { return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire); }

    // Writer: as much of `data` as fits; returns how much that was.
    std::size_t write(const std::uint8_t* data, std::size_t count) {
        const std::size_t w = written_.load(std::memory_order_relaxed);
        const std::size_t free = bytes_.size() - (w - read_.load(std::memory_order_acquire));
        count = std::min(count, free);
        copy(w, count, [&](std::size_t at, std::size_t n, std::size_t done) { std::memcpy(&bytes_[at], data + done, n); });
        written_.store(w + count, std::memory_order_release);
        return count;
    }

    // Reader: up to `count` bytes; returns how many it got.
    std::size_t read(std::uint8_t* out, std::size_t count) {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        count = std::min(count, written_.load(std::memory_order_acquire) - r);
        copy(r, count, [&](std::size_t at, std::size_t n, std::size_t done) { std::memcpy(out + done, &bytes_[at], n); });
        read_.store(r + count, std::memory_order_release);
        return count;
    }

private:
    template <typename Copy>
    void copy(std::size_t position, std::size_t count, Copy&& piece) const {
        const std::size_t at = position % bytes_.size();
        const std::size_t first = std::min(count, bytes_.size() - at);
        piece(at, first, std::size_t{0});
        if (first < count) piece(std::size_t{0}, count - first, first);
    }

    std::vector<std::uint8_t> bytes_;
    std::atomic<std::size_t> written_{0};  // bytes ever written
    std::atomic<std::size_t> read_{0};     // bytes ever read
};

}  // namespace host
