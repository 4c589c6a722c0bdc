#include "pc/mixer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "pc/machine.h"
#include "pc/ring_index.h"

namespace pc {

float SoftLimit(float x) {
    const float magnitude = std::abs(x);
    if (magnitude <= kSoftLimitKnee) return x;
    const float room = 1.0f - kSoftLimitKnee;
    // Dividing by room gives the curve slope 1 at the knee. An input of 1.0 gives 0.95 + 0.05 x
    // tanh(1), about 0.988.
    return std::copysign(kSoftLimitKnee + room * std::tanh((magnitude - kSoftLimitKnee) / room), x);
}

Mixer::Mixer(Machine& machine) : machine_(machine) {}

// The clock joins the scheduler with the first sink: a machine nobody
// listens to never pays for it.
Attachment Mixer::attachSink(AudioSink& sink) {
    Attachment attached = sinks_.attach(sink);
    if (!clockScheduled_) {
        machine_.scheduler().add(clock_);
        clockScheduled_ = true;
    }
    if (clock_.due == kNever) clock_.due = (machine_.now() / kClockPeriodNs + 1) * kClockPeriodNs;
    return attached;
}

void Mixer::Clock::fire(Nanoseconds at) {
    if (mixer_.sinks_.empty()) return;  // stands still until a sink comes
    due = at + kClockPeriodNs;          // ticks on after a sink has failed
    mixer_.renderUntil(at);
}

void Mixer::powerOn() {
    renderedFrames_ = frameAt(machine_.now());
    heldFrom_ = renderedFrames_;
}

// Also called from a handle's destructor, where nothing may be thrown. A
// sink fails here only after it failed at a clock tick, which stopped the
// machine and was reported then (the outputs are finished before their
// handles go), so its second failure is passed over.
void Mixer::sinksChanging() {
    try {
        renderUntil(machine_.now());
        flush();
    } catch (const std::exception&) {}
}

bool Mixer::sinksTakeLateSamples() {
    bool late = true;
    sinks_.forEach([&](const AudioSink& sink) { late = late && sink.takesLateSamples(); });
    return late;
}

MixerInput& MixerInput::operator=(MixerInput&& other) noexcept {
    if (this != &other) {
        // Leave the old mix first, or that source would stay in it with no handle left to remove
        // it.
        release();
        mixer_ = std::exchange(other.mixer_, nullptr);
        source_ = other.source_;
    }
    return *this;
}

void MixerInput::release() {
    // A null mixer_ means the handle holds no place, so releasing twice or after a move does
    // nothing. Otherwise the mixer must still exist here.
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
    // remove_if keeps the remaining sources in order, which the mix relies on for its order of
    // summation.
    const auto kept = std::remove_if(inputs_.begin(), end, [&](const Input& in) { return in.source == &source; });
    std::fill(kept, end, Input{});
    inputCount_ = static_cast<std::size_t>(kept - inputs_.begin());
}

std::int64_t Mixer::frameAt(Nanoseconds t) {
    // Split so that the product cannot overflow, however long the run.
    const std::int64_t seconds = t / kNanosecondsPerSecond;
    // Below 10^9, so the product below stays under 5 x 10^13. For t = 20,115 it is 1,000,037,340,
    // which gives frame 1.
    const std::int64_t rest = t % kNanosecondsPerSecond;
    return seconds * kSampleRate + rest * kSampleRate / kNanosecondsPerSecond;
}

void Mixer::renderUntil(Nanoseconds t) {
    const std::int64_t target = frameAt(t);
    if (target <= renderedFrames_) return;
    if (sinks_.empty()) {
        for (std::size_t i = 0; i < inputCount_; ++i) inputs_[i].source->discardUntil(target);
        renderedFrames_ = target;
        return;
    }
    const bool ahead = sinksTakeLateSamples() && aheadSource() >= 0;
    while (renderedFrames_ < target) {
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(target - renderedFrames_, kChunkFrames));
        // The sources have moved on past these frames even when a sink throws.
        const Advance advance{renderedFrames_, static_cast<std::int64_t>(frames)};
        if (ahead) {
            renderChunkAhead(frames);
        } else {
            const Advance handedOver{heldFrom_, static_cast<std::int64_t>(frames)};
            renderChunk(frames);
        }
    }
    if (!ahead) {
        heldFrom_ = renderedFrames_;
        return;
    }
    const std::int64_t ready = inputs_[static_cast<std::size_t>(aheadSource())].source->readyAhead();
    if (ready - heldFrom_ >= kHandOverFrames) handOver(ready);
}

// The first such source wins; another one after it is mixed through plain render().
int Mixer::aheadSource() const {
    for (std::size_t i = 0; i < inputCount_; ++i) {
        if (inputs_[i].source->rendersAhead()) return static_cast<int>(i);
    }
    return -1;
}

void Mixer::renderChunk(std::size_t frames) {
    std::fill_n(mix_.begin(), frames, 0.0f);
    for (std::size_t i = 0; i < inputCount_; ++i) {
        // render() adds to what is there, so each source needs a zeroed buffer.
        std::fill_n(scratch_.begin(), frames, 0.0f);
        inputs_[i].source->render(renderedFrames_, scratch_.data(), frames);
        const float gain = inputs_[i].gain;
        for (std::size_t n = 0; n < frames; ++n) mix_[n] += gain * scratch_[n];
    }
    finishChunk(frames);
}

// Rounded to the nearest, ties to even, as lrint in the default rounding
// mode: adding and taking away 1.5 x 2^23 leaves the float's integer part,
// in a loop the compiler turns into vector instructions.
void Mixer::finishChunk(std::size_t frames) {
    constexpr float kRound = 12582912.0f;
    float* mix = mix_.data();
    float loudest = 0.0f;
    for (std::size_t n = 0; n < frames; ++n) loudest = std::max(loudest, std::abs(mix[n]));
    if (loudest > kSoftLimitKnee) {
        for (std::size_t n = 0; n < frames; ++n) mix[n] = SoftLimit(mix[n]);
    }
    for (std::size_t n = 0; n < frames; ++n) {
        const float rounded = (mix[n] * 32767.0f + kRound) - kRound;
        samples_[n] = static_cast<std::int16_t>(static_cast<int>(rounded));
    }
    // Every sink gets the frames, whichever fails; the first failure is thrown after.
    std::exception_ptr failure;
    sinks_.forEach([&](AudioSink& sink) {
        try {
            sink.consume(samples_.data(), frames);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

// The same sums in the same order as renderChunk, so the samples are the
// same; only the one source's share is added when its thread has made it.
void Mixer::renderChunkAhead(std::size_t frames) {
    const auto ahead = static_cast<std::size_t>(aheadSource());
    const std::size_t later = inputCount_ - ahead - 1;
    if (before_.empty()) {
        before_.resize(kHeldFrames);
        after_.resize(kHeldFrames * (kMaxSources - 1));
    }
    if (renderedFrames_ + static_cast<std::int64_t>(frames) - heldFrom_ > static_cast<std::int64_t>(kHeldFrames)) {
        // Full: wait once for half of it, not for each chunk, so that the
        // threads meet rarely and each runs on through the other half.
        const std::int64_t until =
            renderedFrames_ + static_cast<std::int64_t>(frames) - static_cast<std::int64_t>(kHeldFrames / 2);
        inputs_[ahead].source->awaitAhead(until);
        handOver(until);
    }
    std::fill_n(mix_.begin(), frames, 0.0f);
    for (std::size_t i = 0; i < ahead; ++i) {
        std::fill_n(scratch_.begin(), frames, 0.0f);
        inputs_[i].source->render(renderedFrames_, scratch_.data(), frames);
        const float gain = inputs_[i].gain;
        for (std::size_t n = 0; n < frames; ++n) mix_[n] += gain * scratch_[n];
    }
    ForRing<kHeldFrames>(renderedFrames_, frames, [&](std::size_t n, std::size_t i) { before_[i] = mix_[n]; });
    inputs_[ahead].source->renderAhead(renderedFrames_, frames);
    for (std::size_t k = 0; k < later; ++k) {
        const Input& input = inputs_[ahead + 1 + k];
        std::fill_n(scratch_.begin(), frames, 0.0f);
        input.source->render(renderedFrames_, scratch_.data(), frames);
        float* share = &after_[k * kHeldFrames];
        const float gain = input.gain;
        ForRing<kHeldFrames>(renderedFrames_, frames,
                             [&](std::size_t n, std::size_t i) { share[i] = gain * scratch_[n]; });
    }
}

void Mixer::handOver(std::int64_t until) {
    const int ahead = aheadSource();
    until = std::min(until, renderedFrames_);
    while (heldFrom_ < until) {
        const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(until - heldFrom_, kChunkFrames));
        const auto a = static_cast<std::size_t>(ahead);
        const Input& input = inputs_[a];
        std::fill_n(scratch_.begin(), frames, 0.0f);
        input.source->collectAhead(heldFrom_, scratch_.data(), frames);
        const float gain = input.gain;
        ForRing<kHeldFrames>(heldFrom_, frames,
                             [&](std::size_t n, std::size_t i) { mix_[n] = before_[i] + gain * scratch_[n]; });
        for (std::size_t k = 0; a + 1 + k < inputCount_; ++k) {
            const float* share = &after_[k * kHeldFrames];
            ForRing<kHeldFrames>(heldFrom_, frames, [&](std::size_t n, std::size_t i) { mix_[n] += share[i]; });
        }
        const Advance advance{heldFrom_, static_cast<std::int64_t>(frames)};
        finishChunk(frames);
    }
}

void Mixer::flush() {
    if (heldFrom_ < renderedFrames_ && !sinks_.empty()) handOver(renderedFrames_);
    heldFrom_ = renderedFrames_;
}

}  // namespace pc
