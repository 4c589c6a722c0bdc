// PC speaker: the output of PIT channel 2, switched by port 61h.
//
//  61h bit 0  bit 1  mode 3, divisor d     what sounds
//  1          1      counting              square wave of 1,193,182 / d Hz
//  0          1      held (output high)    a constant level: a click, then silence
//  x          0      -                     nothing
//
// The wave is rendered band-limited on the PIT's clock grid, so a tone of
// 1,193,182 / d Hz comes out at exactly that pitch and its harmonics above
// the Nyquist frequency do not fold back. A tone above the Nyquist frequency
// (d < 48) is inaudible and rendered as its mean level. Channel 2 in another
// mode than 3 is taken as holding its output high.
//
// Output: 0 (low) to 1 (high) through the coupling's high-pass, so a tone
// swings about +-0.5 and an idle speaker is silent whatever level it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/band_limited_step.h"
#include "pc/machine_part.h"
#include "pc/mixer.h"
#include "pc/pit.h"
#include "pc/system_port.h"

namespace pc {

class Machine;

class Speaker final : public MachinePart, public AudioSource, private PitChannel2Listener {
public:
    // Frames by which the sound lags the events that make it.
    static constexpr int kLatencyFrames = BandLimitedStep::kLatencyFrames;
    // Below this divisor the tone lies above the Nyquist frequency.
    static constexpr std::uint32_t kLowestAudibleDivisor = 48;

    explicit Speaker(Machine& machine);
    void powerOn() override;

    // Port 61h bits 0 (timer 2 gate) and 1 (speaker data), from the system port.
    void setGateAndData(bool gate, bool data);
    bool gate() const { return gate_; }
    bool data() const { return data_; }
    // Timer 2's output now (port 61h bit 5).
    bool timer2Output() const;

    void render(std::int64_t firstFrame, float* out, std::size_t frames) override;
    void discardUntil(std::int64_t frame) override;

private:
    void onChannel2Programmed(std::uint8_t mode, std::uint32_t divisor) override;

    // Renders the mix up to now and this wave up to now's PIT clock; returns that clock.
    std::int64_t catchUp();
    // Places the wave's edges before PIT clock `clock`.
    void emitEdgesBefore(std::int64_t clock);
    // Level and phase of the current state at `clock`; sets the next edge.
    float followState(std::int64_t clock);
    // followState, with a step where the level changes.
    void settle(std::int64_t clock);
    void step(std::int64_t clock, float delta);

    bool squareWave() const;
    std::int64_t highCounts() const { return (divisor_ + 1) / 2; }
    std::int64_t lowCounts() const { return divisor_ / 2; }

    Machine& machine_;
    SystemPort systemPort_;
    BandLimitedStep steps_;
    std::uint8_t mode_ = 3;
    std::uint32_t divisor_ = 65536;
    bool gate_ = false;
    bool data_ = false;
    std::int64_t countStart_ = 0;    // PIT clock at which the count last (re)started
    std::int64_t emittedUntil_ = 0;  // edges before this PIT clock are placed
    std::int64_t nextEdge_ = 0;      // PIT clock of the wave's next edge
    bool outputHigh_ = true;         // the wave's half before nextEdge_
    float level_ = 0.0f;             // the level after the last placed step
    Attachment channel2_;
    MixerInput mixerInput_;
};

}  // namespace pc
