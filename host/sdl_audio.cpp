/*
 * Moves samples in two stages: consume() puts them into the conversion stream, and drainStream()
 * passes whatever has been converted to the device queue. The length of that queue, as a time,
 * decides when playback starts and when the backlog is dropped. open() must succeed first; until
 * then consume() discards its input.
 */
#include "host/sdl_audio.h"

#include <SDL2/SDL.h>

#include "host/quiet_stderr.h"

namespace host {

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(std::string& error) {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    initialised_ = true;
    if (openDevice(error)) return true;
    // Shut the subsystem (and its device-watching thread) down while stderr is quiet.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
    return false;
}

bool SdlAudio::openDevice(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 256;  // about 5 ms per device buffer
    // Rate and channel count may differ from the request, but the sample format may not. The
    // values in `obtained_` are therefore the ones to use from here on.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    stream_ = SDL_NewAudioStream(AUDIO_S16SYS, 1, pc::Mixer::kSampleRate, obtained_.format, obtained_.channels, obtained_.freq);
    if (stream_ == nullptr) {
        error = SDL_GetError();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        return false;
    }
    // For 48,000 Hz, stereo and 16 bits this is 48000 * 2 * 2 = 192,000.
    bytesPerSecond_ = obtained_.freq * obtained_.channels * static_cast<int>(SDL_AUDIO_BITSIZE(obtained_.format) / 8);
    return true;
}

void SdlAudio::consume(const std::int16_t* samples, std::size_t frames) {
    if (stream_ == nullptr) return;
    // The length is in bytes; a mono frame is one sample, so 256 frames make 512 bytes.
    SDL_AudioStreamPut(stream_, samples, static_cast<int>(frames * sizeof(std::int16_t)));
    drainStream();
}

void SdlAudio::drainStream() {
    for (;;) {
        const int got = SDL_AudioStreamGet(stream_, transfer_.data(), static_cast<int>(transfer_.size()));
        if (got <= 0) break;
        SDL_QueueAudio(device_, transfer_.data(), static_cast<Uint32>(got));
    }
    // queued() has a value here, because a stream exists only once the device and its byte rate
    // are set.
    const pc::Nanoseconds inQueue = *queued();
    // A device that stopped taking sound must not make the queue grow without end.
    if (inQueue > kQueueCapNs) SDL_ClearQueuedAudio(device_);
    if (!playing_ && inQueue >= kStartThresholdNs) {
        SDL_PauseAudioDevice(device_, 0);
        playing_ = true;
    }
}

std::optional<pc::Nanoseconds> SdlAudio::queued() const {
    if (device_ == 0 || bytesPerSecond_ == 0) return std::nullopt;
    const auto bytes = static_cast<pc::Nanoseconds>(SDL_GetQueuedAudioSize(device_));
    // Multiplying first keeps the fraction of a second: 1920 bytes at 192,000 bytes per second
    // give 10,000,000 ns, just the start threshold.
    return bytes * pc::kNanosecondsPerSecond / bytesPerSecond_;
}

}  // namespace host
