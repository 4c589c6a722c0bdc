// The host's audio device: the mixer's 49,716 Hz mono stream at the sound
// server's own rate and channels (resampled and converted on the machine
// thread, so that the server only mixes it), handed to the device's own
// callback through a ring, so that nothing else the host does (drawing,
// events) can starve the device. The device's thread goes before ordinary
// work where the system allows.
//
// Latency: what a sample waits on average from the mix to the sound
// server's output, 45 ms unless asked otherwise. The device takes a whole
// buffer from the ring at once, so the ring's level is at least half a
// buffer and a margin. A sound server that can be told how much to hold
// (PulseAudio) holds most of the latency and asks for a quarter of it at a
// time, the device buffer (6.9 ms at 45 ms): it wakes that often, so a longer
// latency lets it idle longer. Elsewhere the latency is the ring's level and
// one buffer, the longest that leaves the ring its share (5 to 80 ms), and
// the device adds its own. The device starts,
// and after running dry starts again, only once the ring holds its level and
// half a buffer (its level swings by a buffer about the target);
// each time it runs dry, the level goes up by 10 ms (to 250 ms at most), so
// that a host that cannot keep up gets a steady sound a little later rather
// than gaps.
//
// After kCloseAfterSilenceMs of exact silence the device is closed (an open
// device takes the host's sound server a few hundred wake-ups a second even
// when it plays nothing) and opened again at the first sound, which then
// starts at the same latency; what the ring held then was silence too.
//
// At the start, open() returns once the device plays (it has asked for a few
// buffers; at most kStartWaitMs): a stream a sound server is slow to start
// would otherwise lose the first sound.
#pragma once

#include <SDL2/SDL_audio.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/window/audio_ring.h"
#include "host/window/sdl_audio_resampler.h"
#include "pc/mixer.h"
#include "pc/types.h"

namespace host {

class SdlAudio final : public pc::AudioSink {
public:
    static constexpr int kMinLatencyMs = 10;
    static constexpr int kMaxLatencyMs = 250;
    static constexpr int kLatencyStepMs = 10;
    static constexpr int kCloseAfterSilenceMs = 2000;
    static constexpr int kStartWaitMs = 3000;
    static constexpr int kStartedAfterCallbacks = 4;  // buffers taken beyond its length once the server plays

    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // False with `error` set when there is no usable device. `latencyMs`
    // from kMinLatencyMs to kMaxLatencyMs.
    bool open(int latencyMs, std::string& error);

    // The device buffer asked for at a latency, in frames at a device's rate:
    // the longest that fits or, for a driver that does not take any size
    // (TakesAnyBufferSize), the longest power of two in it.
    static int DeviceBufferFrames(int latencyMs, int rate, bool anySize);
    static bool TakesAnyBufferSize(const char* driver);
    // The length a sound server that can be told it holds at a latency
    // (PulseAudio); it asks for a quarter of it at a time.
    static pc::Nanoseconds ServerLengthNs(int latencyMs);
    // The ring's level to keep at a latency with a device buffer of that
    // many nanoseconds and a server told that length (0: none).
    static pc::Nanoseconds RingTarget(int latencyMs, pc::Nanoseconds deviceBufferNs, pc::Nanoseconds serverNs);

    // Machine thread: the mixer's samples, converted and put in the ring.
    void consume(const std::int16_t* samples, std::size_t frames) override;

    // What the pacer steers by: the sound in the ring and the level wanted;
    // none while the device is closed for silence.
    struct Level {
        pc::Nanoseconds queued = 0, target = 0;
    };
    std::optional<Level> level() const;
    bool deviceOpen() const { return device_ != 0; }

    // Machine thread: the device stops taking sound (what the ring holds waits
    // for the resume) and goes on where it was.
    void setPaused(bool paused);

private:
    static void Callback(void* self, Uint8* stream, int length);
    void fill(Uint8* stream, int length);
    bool openDevice(std::string& error);
    void awaitStart();
    void closeDevice();
    void convert(const std::int16_t* samples, std::size_t frames);  // through resampler_ and stream_ into the ring
    pc::Nanoseconds framesToNs(std::size_t frames) const;
    bool holdsStartLevel() const;

    bool initialised_ = false;
    int latencyMs_ = 0;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<AudioResampler> resampler_;  // for a device at another rate than the mixer's
    std::vector<std::int16_t> resampled_, stereo_;
    SDL_AudioStream* stream_ = nullptr;  // for a device with more than two channels or another format
    SDL_AudioSpec obtained_{};
    pc::Nanoseconds deviceBufferNs_ = 0;
    pc::Nanoseconds serverNs_ = 0;  // the length the sound server was told, if it was
    std::unique_ptr<AudioRing> ring_;
    std::atomic<pc::Nanoseconds> target_{0};
    std::atomic<int> callbacks_{0};
    std::atomic<bool> refilling_{true};  // the callback waits for the ring's level
    bool unpaused_ = false;              // started once the ring first held its level
    bool paused_ = false;
    std::size_t silentFrames_ = 0;  // mixer frames of exact silence in a row
    bool reopenFailed_ = false;
    std::array<std::uint8_t, 8192> transfer_{};
};

}  // namespace host
