#include "pc/mixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "pc/machine.h"

namespace pc {

float SoftLimit(float x) {
    const float magnitude = std::abs(x);
    if (magnitude <= kSoftLimitKnee) return x;
    const float room = 1.0f - kSoftLimitKnee;
    return std::copysign(kSoftLimitKnee + room * std::tanh((magnitude - kSoftLimitKnee) / room), x);
}

Mixer::Mixer(Machine& machine) : machine_(machine) {}

void Mixer::powerOn() { renderedFrames_ = frameAt(machine_.now()); }

MixerInput& MixerInput::operator=(MixerInput&& other) noexcept {
    if (this != &other) {
        release();
        mixer_ = std::exchange(other.mixer_, nullptr);
        source_ = other.source_;
    }
    return *this;
}

void MixerInput::release() {
    if (mixer_ != nullptr) mixer_->removeSource(*source_);
    mixer_ = nullptr;
}

MixerInput Mixer::addSource(AudioSource& source, float gain) {
    if (inputCount_ == kMaxSources) throw std::logic_error("mixer: too many sources");
    inputs_[inputCount_++] = Input{&source, gain};
    return MixerInput(*this, source);
}

void Mixer::removeSource(AudioSource& source) {
    const auto end = inputs_.begin() + static_cast<std::ptrdiff_t>(inputCount_);
    const auto kept = std::remove_if(inputs_.begin(), end, [&](const Input& in) { return in.source == &source; });
    std::fill(kept, end, Input{});
    inputCount_ = static_cast<std::size_t>(kept - inputs_.begin());
}

std::int64_t Mixer::frameAt(Nanoseconds t) {
    // Split so that the product cannot overflow, however long the run.
    const std::int64_t seconds = t / kNanosecondsPerSecond;
    const std::int64_t rest = t % kNanosecondsPerSecond;
    return seconds * kSampleRate + rest * kSampleRate / kNanosecondsPerSecond;
}

void Mixer::renderUntil(Nanoseconds t) {
    const std::int64_t target = frameAt(t);
    if (target <= renderedFrames_) return;
    if (sink_ == nullptr) {
        for (std::size_t i = 0; i < inputCount_; ++i) inputs_[i].source->discardUntil(target);
        renderedFrames_ = target;
        return;
    }
    while (renderedFrames_ < target) {
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(target - renderedFrames_, kChunkFrames));
        std::fill_n(mix_.begin(), frames, 0.0f);
        for (std::size_t i = 0; i < inputCount_; ++i) {
            std::fill_n(scratch_.begin(), frames, 0.0f);
            inputs_[i].source->render(renderedFrames_, scratch_.data(), frames);
            const float gain = inputs_[i].gain;
            for (std::size_t n = 0; n < frames; ++n) mix_[n] += gain * scratch_[n];
        }
        for (std::size_t n = 0; n < frames; ++n) {
            samples_[n] = static_cast<std::int16_t>(std::lrint(SoftLimit(mix_[n]) * 32767.0f));
        }
        sink_->consume(samples_.data(), frames);
        renderedFrames_ += static_cast<std::int64_t>(frames);
    }
}

}  // namespace pc
