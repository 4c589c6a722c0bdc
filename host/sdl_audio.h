// The host's audio device: the mixer's 49,716 Hz mono stream converted by an
// SDL_AudioStream to what the device takes (48 kHz asked for) and queued to
// it from the machine thread. The device starts once a few milliseconds are
// queued, so the first buffers never run dry. Latency: about 12 ms queued
// (the pacer keeps it there) plus one device buffer of about 5 ms.
#pragma once

#include <SDL2/SDL_audio.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/mixer.h"
#include "pc/types.h"

namespace host {

class SdlAudio final : public pc::AudioSink {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // False with `error` set when there is no usable device.
    bool open(std::string& error);

    void consume(const std::int16_t* samples, std::size_t frames) override;

    // Sound queued for the device and not yet played; none while closed.
    std::optional<pc::Nanoseconds> queued() const;

private:
    bool openDevice(std::string& error);
    void drainStream();

    static constexpr pc::Nanoseconds kStartThresholdNs = 10'000'000;
    static constexpr pc::Nanoseconds kQueueCapNs = 150'000'000;

    bool initialised_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioStream* stream_ = nullptr;
    SDL_AudioSpec obtained_{};
    int bytesPerSecond_ = 0;
    bool playing_ = false;
    std::array<std::uint8_t, 8192> transfer_{};
};

}  // namespace host
