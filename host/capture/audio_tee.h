// One audio stream to two sinks (the audio device and a WAV file); either may be absent.
#pragma once

#include "pc/mixer.h"

namespace host {

class AudioTee final : public pc::AudioSink {
public:
    AudioTee(pc::AudioSink* first, pc::AudioSink* second) : first_(first), second_(second) {}
    void consume(const std::int16_t* samples, std::size_t frames) override {
        if (first_ != nullptr) first_->consume(samples, frames);
        if (second_ != nullptr) second_->consume(samples, frames);
    }
    bool takesLateSamples() const override {
        return (first_ == nullptr || first_->takesLateSamples()) && (second_ == nullptr || second_->takesLateSamples());
    }

private:
    pc::AudioSink* first_;
    pc::AudioSink* second_;
};

}  // namespace host
