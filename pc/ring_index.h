// Walking frames of a ring buffer without a division per frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pc {

// body(n, i) for n in 0 .. frames - 1, i the ring index of frame first + n
// in a ring of `size` frames: two runs of consecutive indices, loops the
// compiler can vectorise.
template <std::size_t size, class Body>
void ForRing(std::int64_t first, std::size_t frames, Body body) {
    const std::size_t start = static_cast<std::size_t>(first) % size;
    const std::size_t head = std::min(frames, size - start);
    for (std::size_t n = 0; n < head; ++n) body(n, start + n);
    for (std::size_t n = head; n < frames; ++n) body(n, n - head);
}

}  // namespace pc
