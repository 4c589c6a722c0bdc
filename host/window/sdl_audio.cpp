#include "host/window/sdl_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "host/window/pacer.h"
#include "host/window/quiet_stderr.h"

namespace host {
namespace {

constexpr pc::Nanoseconds kMs = 1'000'000;
// Room kept above the ring's emptiest point, just before the device takes a
// buffer: what the pacer lets the level drift below its target, and what the
// machine thread's wake-ups on a busy host are late by.
constexpr pc::Nanoseconds kRingMarginNs = Pacer::kAudioToleranceNs + 10 * kMs;
constexpr int kFewestFrames = 256, kMostFrames = 4096;

pc::Nanoseconds FramesAtMixerRate(int frames) {
    return static_cast<pc::Nanoseconds>(frames) * pc::kNanosecondsPerSecond / pc::Mixer::kSampleRate;
}

}  // namespace

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(int latencyMs, std::string& error) {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    initialised_ = true;
    latencyMs_ = std::clamp(latencyMs, kMinLatencyMs, kMaxLatencyMs);
    if (openDevice(error)) {
        target_ = RingTarget(latencyMs_, deviceBufferNs_);
        awaitStart();
        return true;
    }
    // Shut the subsystem (and its device-watching thread) down while stderr is quiet.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
    return false;
}

void SdlAudio::awaitStart() {
    // Some sound servers take the better part of a second to start playing
    // a new stream, after they have taken its first buffers; the machine
    // waiting meanwhile keeps the start of its sound, which would not fit in
    // the ring. The device plays silence until the ring holds its level.
    SDL_PauseAudioDevice(device_, 0);
    unpaused_ = true;
    for (int waited = 0; callbacks_.load() < kStartedAfterCallbacks && waited < kStartWaitMs; ++waited) SDL_Delay(1);
}

int SdlAudio::DeviceBufferFrames(int latencyMs) {
    int frames = kFewestFrames;
    // A buffer, the ring's half buffer and its margin within the latency.
    while (frames < kMostFrames && FramesAtMixerRate(2 * frames) * 3 / 2 + kRingMarginNs <= latencyMs * kMs)
        frames *= 2;
    return frames;
}

pc::Nanoseconds SdlAudio::RingTarget(int latencyMs, pc::Nanoseconds deviceBufferNs) {
    return std::max(latencyMs * kMs - deviceBufferNs, deviceBufferNs / 2 + kRingMarginNs);
}

bool SdlAudio::openDevice(std::string& error) {
    // The mixer's own stream; a device that takes another (most sound servers
    // resample themselves and take it) gets it through an SDL_AudioStream,
    // which holds 10 to 20 ms of sound in blocks of its own.
    SDL_AudioSpec want{};
    want.freq = pc::Mixer::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // A power of two: SDL 2.26 overruns its own buffer when converting to
    // a device with another rate or format if the size is not one.
    want.samples = static_cast<Uint16>(DeviceBufferFrames(latencyMs_));
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    const bool converted =
        obtained_.freq != want.freq || obtained_.format != want.format || obtained_.channels != want.channels;
    if (converted)
        stream_ = SDL_NewAudioStream(AUDIO_S16SYS, 1, pc::Mixer::kSampleRate, obtained_.format, obtained_.channels,
                                     obtained_.freq);
    if (converted && stream_ == nullptr) {
        error = SDL_GetError();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        return false;
    }
    const auto frameBytes = static_cast<std::size_t>(obtained_.channels) * (SDL_AUDIO_BITSIZE(obtained_.format) / 8);
    // Room for the highest level and a device buffer more.
    ring_ =
        std::make_unique<AudioRing>(static_cast<std::size_t>(obtained_.freq) * (kMaxLatencyMs + 50) / 1000, frameBytes);
    deviceBufferNs_ = static_cast<pc::Nanoseconds>(obtained_.samples) * pc::kNanosecondsPerSecond / obtained_.freq;
    refilling_ = true;
    unpaused_ = false;
    return true;
}

void SdlAudio::closeDevice() {
    SDL_CloseAudioDevice(device_);  // its callback has returned for good after this
    device_ = 0;
    if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
    stream_ = nullptr;
}

pc::Nanoseconds SdlAudio::framesToNs(std::size_t frames) const {
    return static_cast<pc::Nanoseconds>(frames) * pc::kNanosecondsPerSecond / obtained_.freq;
}

void SdlAudio::consume(const std::int16_t* samples, std::size_t frames) {
    const bool silent = std::all_of(samples, samples + frames, [](std::int16_t v) { return v == 0; });
    silentFrames_ = silent ? silentFrames_ + frames : 0;
    if (device_ == 0) {
        if (silent || reopenFailed_ || !initialised_) return;
        std::string error;
        const QuietStderr quiet;
        if (!openDevice(error)) {
            reopenFailed_ = true;  // the run goes on silent, as when there was no device at the start
            return;
        }
    }
    // A full ring: the device has stopped taking sound; what does not fit is dropped.
    if (stream_ == nullptr) {
        ring_->write(reinterpret_cast<const std::uint8_t*>(samples), frames);
    } else {
        convert(samples, frames);
    }
    if (!unpaused_ && !paused_ && holdsStartLevel()) {
        SDL_PauseAudioDevice(device_, 0);
        unpaused_ = true;
    }
    if (silentFrames_ >= static_cast<std::size_t>(pc::Mixer::kSampleRate) * kCloseAfterSilenceMs / 1000) closeDevice();
}

bool SdlAudio::holdsStartLevel() const {
    // The level the ring swings about, and half a buffer more that the device
    // takes at once.
    return framesToNs(ring_->size()) >= target_.load() + deviceBufferNs_ / 2;
}

void SdlAudio::convert(const std::int16_t* samples, std::size_t frames) {
    SDL_AudioStreamPut(stream_, samples, static_cast<int>(frames * sizeof(std::int16_t)));
    // The stream hands out whole frames only, and only when asked for them.
    const std::size_t frameBytes = ring_->frameBytes();
    const auto wholeFrames = static_cast<int>(transfer_.size() / frameBytes * frameBytes);
    for (;;) {
        const int got = SDL_AudioStreamGet(stream_, transfer_.data(), wholeFrames);
        if (got <= 0) break;
        ring_->write(transfer_.data(), static_cast<std::size_t>(got) / frameBytes);
    }
}

void SdlAudio::Callback(void* self, Uint8* stream, int length) { static_cast<SdlAudio*>(self)->fill(stream, length); }

void SdlAudio::fill(Uint8* stream, int length) {
    callbacks_.fetch_add(1, std::memory_order_relaxed);
    const std::size_t frameBytes = ring_->frameBytes();
    const std::size_t wanted = static_cast<std::size_t>(length) / frameBytes;
    std::size_t got = 0;
    if (!refilling_.load(std::memory_order_relaxed) || holdsStartLevel()) {
        refilling_.store(false, std::memory_order_relaxed);
        got = ring_->read(stream, wanted);
        if (got < wanted) {
            // Ran dry: from now on a higher level, and silence until the ring holds it.
            const pc::Nanoseconds highest = kMaxLatencyMs * kMs - deviceBufferNs_;
            target_.store(std::min(target_.load() + kLatencyStepMs * kMs, highest));
            refilling_.store(true, std::memory_order_relaxed);
        }
    }
    std::memset(stream + got * frameBytes, obtained_.silence, static_cast<std::size_t>(length) - got * frameBytes);
}

void SdlAudio::setPaused(bool paused) {
    paused_ = paused;
    if (device_ != 0 && unpaused_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

std::optional<SdlAudio::Level> SdlAudio::level() const {
    if (device_ == 0) return std::nullopt;
    return Level{framesToNs(ring_->size()), target_.load()};
}

}  // namespace host
