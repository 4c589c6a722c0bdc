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

// The device buffer grows with the latency, at the device's own rate, and
// never so far that the ring holds less than half of it (the device takes a
// whole buffer at once).
TEST(SdlAudio, DeviceBufferFollowsTheLatencyAndLeavesTheRingHalfOfIt) {
    struct Case {
        int latencyMs, rate;
        bool anySize;
        int frames;
    };
    const Case cases[] = {{10, 48000, true, 240},   {30, 48000, true, 511},   {45, 48000, true, 991},
                          {45, 49716, true, 1027},  {45, 44100, true, 911},   {76, 48000, true, 1983},
                          {134, 48000, true, 3840}, {250, 48000, true, 3840}, {250, 96000, true, 7680},
                          {100, 49716, true, 2850}, {10, 48000, false, 128},  {45, 48000, false, 512},
                          {45, 49716, false, 1024}, {250, 48000, false, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latencyMs << " ms at " << c.rate << " Hz, any size " << c.anySize);
        ASSERT_EQ(SdlAudio::DeviceBufferFrames(c.latencyMs, c.rate, c.anySize), c.frames);
        const pc::Nanoseconds buffer = static_cast<pc::Nanoseconds>(c.frames) * pc::kNanosecondsPerSecond / c.rate;
        const pc::Nanoseconds ring = SdlAudio::RingTarget(c.latencyMs, buffer, 0);
        EXPECT_GE(ring - buffer / 2, 14'000'000) << "room above the ring's emptiest point";
        if (c.latencyMs >= 22 && c.anySize) {
            EXPECT_EQ(ring + buffer, c.latencyMs * 1'000'000LL) << "the latency asked for";
        }
    }
}

// Told its length, the sound server holds most of the latency and asks for
// a quarter of it at a time, the device buffer; the ring keeps its margin
// and half a buffer; on average a sample waits the latency.
TEST(SdlAudio, ServerToldItsLengthHoldsMostOfTheLatency) {
    struct Case {
        int latencyMs;
        pc::Nanoseconds serverNs;
    };
    const Case cases[] = {{10, 20'000'000}, {30, 20'000'000}, {45, 27'555'555}, {76, 55'111'111}, {250, 209'777'777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latencyMs << " ms");
        const pc::Nanoseconds server = SdlAudio::ServerLengthNs(c.latencyMs);
        EXPECT_EQ(server, c.serverNs);
        const pc::Nanoseconds buffer = server / 4;
        const pc::Nanoseconds ring = SdlAudio::RingTarget(c.latencyMs, buffer, server);
        EXPECT_GE(ring - buffer / 2, 14'000'000) << "room above the ring's emptiest point";
        if (c.latencyMs >= 45) {
            EXPECT_NEAR(static_cast<double>(ring + buffer / 2 + server * 7 / 8), c.latencyMs * 1e6, 10)
                << "the average wait";
        }
    }
}

}  // namespace
}  // namespace host
