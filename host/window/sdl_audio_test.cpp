#include "host/window/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace host {
namespace {

// SDL's dummy driver: a device that takes sound at its rate and plays nothing.
TEST(SdlAudio, ClosesAfterLongSilenceAndOpensAgainAtTheFirstSound) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudio audio;
    std::string error;
    ASSERT_TRUE(audio.open(30, error)) << error;
    std::vector<std::int16_t> chunk(50);  // about 1 ms of the mixer's sound
    const auto feed = [&](int chunks) {
        for (int i = 0; i < chunks; ++i) audio.consume(chunk.data(), chunk.size());
    };
    const auto sound = [&] {
        chunk[10] = 1000;
        feed(1);
        chunk[10] = 0;
    };

    feed(1900);
    EXPECT_TRUE(audio.deviceOpen()) << "1.9 s of silence";
    sound();  // starts the count again
    feed(1900);
    EXPECT_TRUE(audio.deviceOpen()) << "1.9 s of silence after a sound";
    feed(200);
    EXPECT_FALSE(audio.deviceOpen()) << "2.1 s of silence";
    EXPECT_FALSE(audio.level().has_value());

    sound();
    EXPECT_TRUE(audio.deviceOpen());
    feed(50);  // past the delay of a converter, where the device takes another rate
    ASSERT_TRUE(audio.level().has_value());
    EXPECT_GT(audio.level()->queued, 0);
    EXPECT_GT(audio.level()->target, 0);
}

// The device buffer grows with the latency, and never so far that the ring
// holds less than half of it (the device takes a whole buffer at once).
TEST(SdlAudio, DeviceBufferFollowsTheLatencyAndLeavesTheRingHalfOfIt) {
    struct Case {
        int latencyMs, frames;
    };
    const Case cases[] = {{10, 256},  {30, 512},   {44, 512},   {45, 1024}, {75, 1024},
                          {76, 2048}, {137, 2048}, {138, 4096}, {250, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latencyMs);
        ASSERT_EQ(SdlAudio::DeviceBufferFrames(c.latencyMs), c.frames);
        const pc::Nanoseconds buffer =
            static_cast<pc::Nanoseconds>(c.frames) * pc::kNanosecondsPerSecond / pc::Mixer::kSampleRate;
        const pc::Nanoseconds ring = SdlAudio::RingTarget(c.latencyMs, buffer);
        EXPECT_GE(ring - buffer / 2, 14'000'000) << "room above the ring's emptiest point";
        if (c.latencyMs >= 20) {
            EXPECT_EQ(ring + buffer, c.latencyMs * 1'000'000LL) << "the latency asked for";
        }
    }
}

}  // namespace
}  // namespace host
