#include "host/audio_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace host {
namespace {

// Frame k holds k in every byte pair of it, so a frame read off its border
// or a dropped part of one shows.
std::vector<std::uint8_t> Frames(std::size_t first, std::size_t count, std::size_t frameBytes) {
    std::vector<std::uint8_t> bytes(count * frameBytes);
    for (std::size_t f = 0; f < count; ++f) {
        for (std::size_t b = 0; b < frameBytes; b += 2) {
            bytes[f * frameBytes + b] = static_cast<std::uint8_t>(first + f);
            bytes[f * frameBytes + b + 1] = static_cast<std::uint8_t>((first + f) >> 8);
        }
    }
    return bytes;
}

// The writer outruns the reader (as when the device stops taking sound):
// what does not fit is dropped in whole frames, and every frame read is one
// that was written, whole, in order, on rings of odd sizes and frames of
// mono and stereo 16-bit and 6-channel float sound.
TEST(AudioRing, AFullRingDropsWholeFramesAndEveryFrameReadIsWhole) {
    struct Case {
        std::size_t frameBytes, capacity;
    };
    for (const Case c : {Case{2, 4973}, Case{4, 997}, Case{24, 301}}) {
        SCOPED_TRACE(testing::Message() << c.frameBytes << "-byte frames, " << c.capacity << " of them");
        AudioRing ring(c.capacity, c.frameBytes);
        std::size_t next = 0;      // the next frame the writer makes
        std::size_t expected = 0;  // no frame read may come before this one
        std::size_t readFrames = 0;
        std::vector<std::uint8_t> out(500 * c.frameBytes);
        for (int round = 0; round < 60; ++round) {
            const std::size_t chunk = 37 + static_cast<std::size_t>(round) * 101 % 700;
            const std::size_t free = c.capacity - ring.size();
            const std::size_t stored = ring.write(Frames(next, chunk, c.frameBytes).data(), chunk);
            ASSERT_EQ(stored, std::min(chunk, free));
            next += chunk;
            if (round % 3 != 2) continue;  // the reader wakes less often than the writer writes
            const std::size_t got = ring.read(out.data(), 500);
            for (std::size_t f = 0; f < got; ++f) {
                const std::uint8_t* frame = &out[f * c.frameBytes];
                const std::size_t k = frame[0] | std::size_t{frame[1]} << 8;
                for (std::size_t b = 0; b < c.frameBytes; b += 2) {
                    ASSERT_EQ(frame[b] | std::size_t{frame[b + 1]} << 8, k) << "frame " << f << " of a read is torn";
                }
                ASSERT_GE(k, expected) << "frames out of order";
                expected = k + 1;
            }
            readFrames += got;
        }
        EXPECT_GT(readFrames, c.capacity) << "the ring went round";
        EXPECT_LT(readFrames, next) << "some frames were dropped";
    }
}

}  // namespace
}  // namespace host
