// The audio mix of the virtual PC: every sound source rendered at one fixed
// rate, in step with virtual time, and handed to the host's sinks.
//
// Frame n of the stream stands at virtual time n x 10^9 / kSampleRate ns.
// A device calls renderUntil(machine.now()) before it changes its sound
// state, so frames up to that moment are rendered with the old state and
// the change lands on frame frameAt(now) (for a source with a latency, that
// many frames later).
//
// The mix has a clock of its own: while a sink is attached, a timed event
// every kClockPeriodNs of virtual time renders it up to then, so a sink gets
// the stream as the machine makes it, silence included, whatever the front
// end does. Where the frames are cut into calls does not change them.
//
// Levels: each source renders its own full scale as +-1 (the FM chip's
// output range, the Sound Blaster DAC's, the speaker's 0 to 1) and is mixed
// at its level below. The mix is summed in floating point, so no partial sum
// clips; only the finished sum passes a soft limit (SoftLimit), linear up to
// -0.45 dBFS, before it becomes 16-bit samples.
//
// The levels are a listener's choice for the intro on the default FM core:
// the voice stands 7.5 dB or more above the music in the speech band
// (300-3,400 Hz), and the loudest passage (the closing, the voice over the
// notes the chip holds) has a true peak of -1.6 dBTP at most, whenever
// Escape ends the scenes (bench/headroom.py): room for a player that
// resamples, and the soft limit never engages. The speaker, which plays alone
// (the scroller), gives a full-swing tone at the music's mean level: -24 dBFS
// RMS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/attachment.h"
#include "pc/machine_part.h"
#include "pc/scheduler.h"
#include "pc/types.h"

namespace pc {

class Machine;

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // ADDs frames firstFrame .. firstFrame + frames - 1 into out (mono, full
    // scale +-1). Calls come in order, each starting where the last ended.
    virtual void render(std::int64_t firstFrame, float* out, std::size_t frames) = 0;
    // No sink listens: drop everything before `frame`, keep the state.
    virtual void discardUntil(std::int64_t frame) = 0;

    // A source that can render on a thread of its own (the FM chip): the
    // mixer queues frames with renderAhead() in place of render() and takes
    // them with collectAhead() once readyAhead() has passed them. Each call
    // continues where the last ended, as render() does.
    virtual bool rendersAhead() const { return false; }
    virtual void renderAhead(std::int64_t /*firstFrame*/, std::size_t /*frames*/) {}
    virtual std::int64_t readyAhead() { return 0; }
    virtual void collectAhead(std::int64_t /*firstFrame*/, float* /*out*/, std::size_t /*frames*/) {}
    // Returns once readyAhead() has passed `frame` (all of it queued).
    virtual void awaitAhead(std::int64_t /*frame*/) {}
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Mono 16-bit samples at Mixer::kSampleRate.
    virtual void consume(const std::int16_t* samples, std::size_t frames) = 0;
    // A sink that may get its samples late (a file, not a device someone
    // listens to): the mixer then lets a source that renders ahead run on
    // its own thread, and hands the mix over when that source has caught up.
    virtual bool takesLateSamples() const { return false; }
};

constexpr float kSpeakerGain = 0.128f;  // a tone swings +-0.5: RMS 0.064, peak 0.07 with the overshoot
constexpr float kFmGain = 0.44f;
constexpr float kVoiceGain = 0.76f;

// The mix's last stage: x itself up to kSoftLimitKnee in magnitude, then a
// tanh curve that leaves the knee with slope 1 and approaches full scale.
constexpr float kSoftLimitKnee = 0.95f;
float SoftLimit(float x);

class Mixer;

// A source's place in the mix; the source leaves the mix when the handle goes.
class MixerInput {
public:
    MixerInput() = default;
    ~MixerInput() { release(); }
    MixerInput(MixerInput&& other) noexcept : mixer_(std::exchange(other.mixer_, nullptr)), source_(other.source_) {}
    MixerInput& operator=(MixerInput&& other) noexcept;
    MixerInput(const MixerInput&) = delete;
    MixerInput& operator=(const MixerInput&) = delete;

    void release();

private:
    friend class Mixer;
    MixerInput(Mixer& mixer, AudioSource& source) : mixer_(&mixer), source_(&source) {}

    Mixer* mixer_ = nullptr;
    AudioSource* source_ = nullptr;
};

class Mixer final : public MachinePart {
public:
    static constexpr int kSampleRate = 49716;  // the OPL2's native rate
    // 1 ms: about 50 frames a call, as often as the window's device queue is
    // topped up, so its latency is the same as when the window rendered the
    // mix itself; a pipe gets its samples within 1 ms of virtual time.
    static constexpr Nanoseconds kClockPeriodNs = 1'000'000;

    explicit Mixer(Machine& machine);
    void powerOn() override;  // the stream starts at the current time

    // A device adds its sources once, when it is made; throws std::logic_error
    // past kMaxSources.
    [[nodiscard]] MixerInput addSource(AudioSource& source, float gain);
    std::size_t sourceCount() const { return inputCount_; }
    // Every sink attached gets the mix from the moment it attaches until its
    // handle goes: before a sink comes or goes, the mix is rendered up to now
    // and what is still held back goes to the sinks attached so far. (Not
    // from inside consume().)
    [[nodiscard]] Attachment attachSink(AudioSink& sink);

    // Renders every source from the last rendered frame up to frameAt(t)
    // (exclusive) and hands the mix to the sink; for a sink that takes late
    // samples, the part a source still renders on its thread follows later.
    void renderUntil(Nanoseconds t);
    // Waits for every frame rendered so far and hands it to the sink.
    void flush();
    // The frame that virtual time t falls in: floor(t x kSampleRate / 10^9).
    static std::int64_t frameAt(Nanoseconds t);
    std::int64_t renderedFrames() const { return renderedFrames_; }

private:
    friend class MixerInput;
    void removeSource(AudioSource& source);

    struct Input {
        AudioSource* source = nullptr;
        float gain = 0.0f;
    };
    static constexpr std::size_t kMaxSources = 8;
    static constexpr std::size_t kChunkFrames = 512;
    static constexpr std::size_t kHeldFrames = std::size_t{1} << 16;  // power of two
    // Hand over the held-back mix once this much of it is ready.
    static constexpr std::int64_t kHandOverFrames = 8192;

    void renderChunk(std::size_t frames);
    // The pipelined chunk: the sources before the one that renders ahead
    // summed, each one after it kept, all until that one's frames are done.
    void renderChunkAhead(std::size_t frames);
    // Mixes the held frames before `until` and hands them to the sink.
    void handOver(std::int64_t until);
    void finishChunk(std::size_t frames);
    int aheadSource() const;
    // Moves a frame count on at the end of a scope, also when it is left by an exception.
    struct Advance {
        std::int64_t& frames;
        std::int64_t by;
        ~Advance() { frames += by; }
    };

    // Ticks at every whole multiple of kClockPeriodNs while a sink listens.
    class Clock final : public TimedEvent {
    public:
        explicit Clock(Mixer& mixer) : mixer_(mixer) {}
        void fire(Nanoseconds due) override;

    private:
        Mixer& mixer_;
    };

    class Sinks final : public Attachments<AudioSink> {
    public:
        explicit Sinks(Mixer& mixer) : mixer_(mixer) {}

    private:
        void changing() override { mixer_.sinksChanging(); }
        Mixer& mixer_;
    };
    bool sinksTakeLateSamples();
    void sinksChanging();

    Machine& machine_;
    Sinks sinks_{*this};
    Clock clock_{*this};
    bool clockScheduled_ = false;
    std::array<Input, kMaxSources> inputs_{};
    std::size_t inputCount_ = 0;
    std::int64_t renderedFrames_ = 0;
    std::array<float, kChunkFrames> mix_{};
    std::array<float, kChunkFrames> scratch_{};
    std::array<std::int16_t, kChunkFrames> samples_{};

    // Held back for the sink, frames heldFrom_ .. renderedFrames_ - 1 at
    // index frame % kHeldFrames: before_ the sum of the sources ahead of the
    // one rendering on its thread, after_ each later source's share.
    std::int64_t heldFrom_ = 0;
    std::vector<float> before_;
    std::vector<float> after_;
};

}  // namespace pc
