/*
 * Turns the timer's count and the two port bits into timestamped level steps, which steps_ renders
 * into samples. A state change first runs catchUp under the old fields, then alters them, then
 * calls settle, which places a step if the level jumps. The mixer pulls samples through render,
 * which places the wave's edges before it reads the frames they affect. Both paths share
 * emittedUntil_, nextEdge_ and level_.
 */
#include "pc/speaker.h"

#include <algorithm>
#include <stdexcept>

#include "pc/machine.h"
#include "pc/pit_clock.h"

namespace pc {
namespace {

// The first PIT clock that lies at or after the start of frame `frame`.
std::int64_t FirstClockOfFrame(std::int64_t frame) {
    // Rounds up, so an edge on a clock before the result belongs to an earlier frame.
    return (frame * kPitHz + Mixer::kSampleRate - 1) / Mixer::kSampleRate;
}

}  // namespace

Speaker::Speaker(Machine& machine)
    : machine_(machine), systemPort_(machine, *this), channel2_(machine.pit().attachChannel2Listener(*this)) {
    mixerInput_ = machine.mixer().addSource(*this, kSpeakerGain);
}

void Speaker::powerOn() {
    systemPort_.powerOn();
    mode_ = machine_.pit().channel2Mode();
    divisor_ = machine_.pit().channel2Divisor();
    gate_ = false;
    data_ = false;
    const std::int64_t frame = machine_.mixer().renderedFrames();
    steps_.reset(frame);
    const std::int64_t clock = std::max(PitClockFrom(machine_.now()), FirstClockOfFrame(frame));
    emittedUntil_ = clock;
    countStart_ = clock;
    level_ = followState(clock);
}

void Speaker::setGateAndData(bool gate, bool data) {
    if (gate == gate_ && data == data_) return;
    // Has to run before the fields change, since the edges up to now belong to the old gate and
    // data.
    const std::int64_t clock = catchUp();
    if (gate && !gate_) countStart_ = clock;  // a rising gate reloads the count
    gate_ = gate;
    data_ = data;
    settle(clock);
}

void Speaker::onChannel2Programmed(std::uint8_t mode, std::uint32_t divisor) {
    // The control word set the output high; the count starts when loaded.
    const std::int64_t clock = catchUp();
    mode_ = mode;
    divisor_ = divisor;
    countStart_ = clock;
    settle(clock);
}

bool Speaker::timer2Output() const {
    if (mode_ != 3 || !gate_) return true;
    const std::int64_t elapsed = PitClocksAt(machine_.now()) - countStart_;
    // countStart_ can lie ahead of the present clock, which counts as high. With divisor 1193,
    // elapsed counts 0 to 596 read high and 597 to 1192 low.
    return elapsed < 0 || elapsed % divisor_ < highCounts();
}

std::int64_t Speaker::catchUp() {
    machine_.mixer().renderUntil(machine_.now());
    // render may already have placed edges past now; the maximum keeps a change from landing
    // before them.
    const std::int64_t clock = std::max(PitClockFrom(machine_.now()), emittedUntil_);
    emitEdgesBefore(clock);
    return clock;
}

bool Speaker::squareWave() const { return data_ && gate_ && mode_ == 3 && divisor_ >= kLowestAudibleDivisor; }

void Speaker::emitEdgesBefore(std::int64_t clock) {
    if (squareWave()) {
        while (nextEdge_ < clock) {
            outputHigh_ = !outputHigh_;
            const float level = outputHigh_ ? 1.0f : 0.0f;
            step(nextEdge_, level - level_);
            level_ = level;
            nextEdge_ += outputHigh_ ? highCounts() : lowCounts();
        }
    }
    emittedUntil_ = std::max(emittedUntil_, clock);
}

float Speaker::followState(std::int64_t clock) {
    if (squareWave()) {
        // Mode 3 with an odd divisor is high for one count more than low.
        const std::int64_t phase = (clock - countStart_) % divisor_;
        outputHigh_ = phase < highCounts();
        // Divisor 1193 at phase 700 is low, so the next edge comes 493 clocks later, at the
        // period's end; at phase 100 it is the falling edge, 497 clocks on.
        nextEdge_ = clock - phase + (outputHigh_ ? highCounts() : std::int64_t{divisor_});
        return outputHigh_ ? 1.0f : 0.0f;
    }
    if (!data_) return 0.0f;
    // Reached with data on and a divisor below 48: divisor 20 gives 10 / 20 = 0.5.
    if (gate_ && mode_ == 3) return static_cast<float>(highCounts()) / static_cast<float>(divisor_);
    return 1.0f;
}

void Speaker::settle(std::int64_t clock) {
    const float level = followState(clock);
    if (level != level_) step(clock, level - level_);
    level_ = level;
}

void Speaker::step(std::int64_t clock, float delta) {
    const std::int64_t scaled = clock * Mixer::kSampleRate;
    const std::int64_t frame = scaled / kPitHz;
    const double fraction = static_cast<double>(scaled % kPitHz) / kPitHz;
    steps_.addStep(frame, fraction, delta);
}

void Speaker::render(std::int64_t firstFrame, float* out, std::size_t frames) {
    if (firstFrame > steps_.nextFrame()) discardUntil(firstFrame);
    if (firstFrame < steps_.nextFrame()) throw std::logic_error("speaker: frames rendered twice");
    while (frames > 0) {
        const std::size_t n = std::min(frames, BandLimitedStep::kMaxReadFrames);
        // Edges up to the first clock after this chunk must be in steps_ before addTo reads it.
        emitEdgesBefore(FirstClockOfFrame(steps_.nextFrame() + static_cast<std::int64_t>(n)));
        steps_.addTo(out, n);
        out += n;
        frames -= n;
    }
}

void Speaker::discardUntil(std::int64_t frame) {
    if (frame <= steps_.nextFrame()) return;
    const std::int64_t clock = std::max(FirstClockOfFrame(frame), emittedUntil_);
    steps_.reset(frame);
    emittedUntil_ = clock;
    // The phase is recomputed from countStart_, so the wave runs on through the skipped frames;
    // level_ is set without a step.
    level_ = followState(clock);
}

}  // namespace pc
