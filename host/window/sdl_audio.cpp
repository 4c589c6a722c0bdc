#include "host/window/sdl_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/window/machine_priority.h"
#include "host/window/pacer.h"
#include "host/window/quiet_stderr.h"

namespace host {
namespace {

constexpr pc::Nanoseconds kMs = 1'000'000;
// Room kept above the ring's emptiest point, just before the device takes a
// buffer: what the pacer lets the level drift below its target, and what the
// machine thread's wake-ups on a busy host are late by.
constexpr pc::Nanoseconds kRingMarginNs = Pacer::kAudioToleranceNs + 10 * kMs;

constexpr const char* kServerLengthVariable = "PULSE_LATENCY_MSEC";
constexpr pc::Nanoseconds kShortestBufferNs = 5 * kMs, kLongestBufferNs = 80 * kMs;

}  // namespace

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(int latencyMs, std::string& error) {
    const QuietStderr quiet;
    latencyMs_ = std::clamp(latencyMs, kMinLatencyMs, kMaxLatencyMs);
    // SDL asks PulseAudio to hold one device buffer in all, which makes the
    // server wake every quarter buffer; libpulse takes the length from
    // PULSE_LATENCY_MSEC instead where that is set (a length the user set is
    // theirs), so the server can hold most of the latency and the device
    // buffer be what it asks for at a time. Set before SDL starts its threads.
    const pc::Nanoseconds serverMs = ServerLengthNs(latencyMs_) / kMs;
    const bool told = std::getenv(kServerLengthVariable) == nullptr &&
        setenv(kServerLengthVariable, std::to_string(serverMs).c_str(), 0) == 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (told) unsetenv(kServerLengthVariable);
        error = SDL_GetError();
        return false;
    }
    initialised_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    serverNs_ = told && driver != nullptr && std::string_view(driver) == "pulseaudio" ? serverMs * kMs : 0;
    if (told && serverNs_ == 0) unsetenv(kServerLengthVariable);
    if (openDevice(error)) {
        target_ = RingTarget(latencyMs_, deviceBufferNs_, serverNs_);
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
    // A server told its length takes that much before it plays.
    SDL_PauseAudioDevice(device_, 0);
    unpaused_ = true;
    const int started = kStartedAfterCallbacks + static_cast<int>(serverNs_ / deviceBufferNs_);
    for (int waited = 0; callbacks_.load() < started && waited < kStartWaitMs; ++waited) SDL_Delay(1);
}

int SdlAudio::DeviceBufferFrames(int latencyMs, int rate, bool anySize) {
    // A buffer, the ring's half buffer and its margin within the latency.
    const pc::Nanoseconds buffer =
        std::clamp((latencyMs * kMs - kRingMarginNs) * 2 / 3, kShortestBufferNs, kLongestBufferNs);
    const auto frames = static_cast<int>(buffer * rate / pc::kNanosecondsPerSecond);
    return anySize ? frames : std::max(std::bit_floor(static_cast<unsigned>(frames)), 128u);
}

bool SdlAudio::TakesAnyBufferSize(const char* driver) {
    // The others' buffers SDL rounds up to a power of two, and SDL 2.26 then
    // overruns its own buffer.
    const std::string name = driver != nullptr ? driver : "";
    return name == "pulseaudio" || name == "pipewire" || name == "alsa";
}

pc::Nanoseconds SdlAudio::ServerLengthNs(int latencyMs) {
    // The ring's margin, then on average half a buffer in the ring, half in
    // the device and 7/8 of the server's length: 9/8 of it.
    return std::clamp((latencyMs * kMs - kRingMarginNs) * 8 / 9, 4 * kShortestBufferNs, 4 * kLongestBufferNs);
}

pc::Nanoseconds SdlAudio::RingTarget(int latencyMs, pc::Nanoseconds deviceBufferNs, pc::Nanoseconds serverNs) {
    // What a sample waits beyond the ring on average: one buffer where the
    // device holds its buffer; with a server told its length, half a buffer
    // and that length but the half of a quarter it asks for at a time.
    const pc::Nanoseconds beyond = serverNs == 0 ? deviceBufferNs : deviceBufferNs / 2 + serverNs * 7 / 8;
    return std::max(latencyMs * kMs - beyond, deviceBufferNs / 2 + kRingMarginNs);
}

bool SdlAudio::openDevice(std::string& error) {
    // The sound server's own rate, and stereo where it has two channels or
    // more: it then mixes the stream as it is. SDL converts nothing (it
    // takes whatever the device takes); the mix is resampled and made stereo
    // here and, for more channels or another format, converted by an
    // SDL_AudioStream at the same rate, which hands each block on at once.
    SDL_AudioSpec server{};
    const bool known = SDL_GetDefaultAudioInfo(nullptr, &server, 0) == 0 && server.freq > 0 && server.channels > 0;
    SDL_AudioSpec want{};
    want.freq = known ? server.freq : pc::Mixer::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = known && server.channels >= 2 ? 2 : 1;
    // Told its length, the server asks for a quarter of it at a time: a buffer.
    want.samples = static_cast<Uint16>(
        serverNs_ != 0 ? serverNs_ / 4 * want.freq / pc::kNanosecondsPerSecond
                       : DeviceBufferFrames(latencyMs_, want.freq, TakesAnyBufferSize(SDL_GetCurrentAudioDriver())));
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained_, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    resampler_.reset();
    if (obtained_.freq != pc::Mixer::kSampleRate)
        resampler_ = std::make_unique<AudioResampler>(pc::Mixer::kSampleRate, obtained_.freq);
    const bool ownFormat = obtained_.format == AUDIO_S16SYS && obtained_.channels <= 2;
    if (!ownFormat)
        stream_ =
            SDL_NewAudioStream(AUDIO_S16SYS, 1, obtained_.freq, obtained_.format, obtained_.channels, obtained_.freq);
    if (!ownFormat && stream_ == nullptr) {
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
    callbacks_ = 0;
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
    convert(samples, frames);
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
    if (resampler_ != nullptr) {
        resampled_.clear();
        resampler_->process(samples, frames, resampled_);
        samples = resampled_.data();
        frames = resampled_.size();
        if (frames == 0) return;  // the filter waits for the samples after its next output
    }
    if (stream_ == nullptr && obtained_.channels == 1) {
        ring_->write(reinterpret_cast<const std::uint8_t*>(samples), frames);
        return;
    }
    if (stream_ == nullptr) {  // the same on both channels
        stereo_.resize(2 * frames);
        for (std::size_t i = 0; i < frames; ++i) stereo_[2 * i] = stereo_[2 * i + 1] = samples[i];
        ring_->write(reinterpret_cast<const std::uint8_t*>(stereo_.data()), frames);
        return;
    }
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
    if (callbacks_.fetch_add(1, std::memory_order_relaxed) == 0) {
        // This thread waits on the sound server and copies from the ring, nothing
        // else; ahead of ordinary work a busy host does not let the server run
        // dry. A refusal leaves it as SDL made it.
        (void)GoAheadOfOrdinaryWork();
    }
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
