/*
 * Turns port writes into timed runs of 8-bit samples and those runs into mixer frames. command()
 * gathers a command's bytes for runCommand(); an output command copies the DMA block into ring_
 * and, with the speaker on, records a Segment saying when its samples sound. The transfer's end is
 * a scheduler event: startOutput() sets due and fire() raises the IRQ, whether or not anything is
 * heard. render() works from the segments and the ring alone, so halting, speaker changes and new
 * transfers have the mixer render up to the present before they alter the segments.
 */
#include "pc/sound_blaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pc/band_limited_kernel.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr std::uint8_t kResetAnswer = 0xAA;
constexpr std::uint8_t kVersionMajor = 0x02;
constexpr std::uint8_t kVersionMinor = 0x01;
constexpr std::uint8_t kFastestTimeConstant = 212;  // about 23 kHz

// Commands not listed run as soon as their byte arrives. One added to runCommand() with arguments
// must be listed here too, and arguments_ holds two bytes at most.
std::size_t ArgumentCount(std::uint8_t command) {
    switch (command) {
        case 0x14:
        case 0x80:
            return 2;
        case 0x40:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

SoundBlaster::SoundBlaster(Machine& machine, IsaBus& bus)
    : machine_(machine), irq_(bus.irq(kSoundBlasterIrq)), dma_(bus.dma(kSoundBlasterDma)) {
    machine_.scheduler().add(*this);
    ports_ = machine.ports().claim({kResetPort, kReadDataPort, kWritePort, kDataAvailablePort}, *this);
    mixerInput_ = machine.mixer().addSource(*this, kVoiceGain);
}

void SoundBlaster::powerOn() {
    reset();
    // reset() keeps the samples that have already played; a fresh start forgets those as well.
    segmentCount_ = 0;
}

void SoundBlaster::reset() {
    haltOutput();
    cutSegmentAt(machine_.now());
    speakerOn_ = false;
    timeConstant_ = 0;
    argumentsNeeded_ = 0;
    argumentsHave_ = 0;
    readCount_ = 0;
}

std::uint8_t SoundBlaster::readPort(std::uint16_t port) {
    switch (port) {
        case kReadDataPort:
            // The queue shifts down by one on each read; once it is empty, the last byte read is
            // repeated.
            if (readCount_ > 0) {
                lastRead_ = readQueue_[0];
                std::copy(readQueue_.begin() + 1, readQueue_.end(), readQueue_.begin());
                --readCount_;
            }
            return lastRead_;
        case kWritePort:
            return 0x7F;
        case kDataAvailablePort:
            return readCount_ > 0 ? 0xFF : 0x7F;
        default:
            return 0xFF;
    }
}

void SoundBlaster::writePort(std::uint16_t port, std::uint8_t value) {
    if (port == kResetPort) {
        // The reset acts when bit 0 falls from 1 to 0, so writing 0 twice resets once.
        if ((resetLatch_ & 1) != 0 && (value & 1) == 0) {
            machine_.mixer().renderUntil(machine_.now());
            reset();
            // Queued after reset(), which empties the read queue.
            readQueue_[0] = kResetAnswer;
            readCount_ = 1;
        }
        resetLatch_ = value;
        return;
    }
    if (port == kWritePort) command(value);
}

// Both counts are 0 between commands, so the next byte is taken as a command. For 14h, FFh, 03h
// the first byte asks for two arguments and the third runs it with a length of 03FFh + 1 = 1,024.
// A command without arguments runs at once.
void SoundBlaster::command(std::uint8_t value) {
    if (argumentsHave_ < argumentsNeeded_) {
        arguments_[argumentsHave_++] = value;
    } else {
        pendingCommand_ = value;
        argumentsNeeded_ = ArgumentCount(value);
        argumentsHave_ = 0;
    }
    if (argumentsHave_ == argumentsNeeded_) runCommand();
}

void SoundBlaster::runCommand() {
    const std::size_t length = (arguments_[0] | (std::size_t{arguments_[1]} << 8)) + 1;
    switch (pendingCommand_) {
        case 0x14:
            startOutput(length, false);
            break;
        case 0x80:
            startOutput(length, true);
            break;
        case 0x40:
            // A value of 230 is stored as 212. The segment and end time of a transfer already
            // running stay as they are.
            timeConstant_ = std::min(arguments_[0], kFastestTimeConstant);
            break;
        case 0xD0:
            machine_.mixer().renderUntil(machine_.now());
            haltOutput();
            cutSegmentAt(machine_.now());
            break;
        case 0xD1:
            if (!speakerOn_ && outputActive() && outputCount_ > 0) {
                machine_.mixer().renderUntil(machine_.now());
                // The transfer went on while the DAC was off: sound resumes
                // with the next sample it sends.
                const Nanoseconds now = machine_.now();
                const Nanoseconds period = periodNs();
                // Rounded up to the next sample boundary: with a 109 us period, 250 us after the
                // start gives 3, and sample 3 begins at 327 us.
                const auto sent = static_cast<std::size_t>((now - outputStart_ + period - 1) / period);
                if (sent < outputCount_) {
                    addSegment(outputStart_ + static_cast<Nanoseconds>(sent) * period, outputFirst_ + sent,
                               outputCount_ - sent);
                }
            }
            speakerOn_ = true;
            break;
        case 0xD3:
            machine_.mixer().renderUntil(machine_.now());
            // The transfer itself goes on: due and outputCount_ stay, so the IRQ still comes and
            // D1h can pick the sound up midway.
            cutSegmentAt(machine_.now());
            speakerOn_ = false;
            break;
        case 0xE1:
            readQueue_[0] = kVersionMajor;
            readQueue_[1] = kVersionMinor;
            readCount_ = 2;
            break;
        default:
            break;
    }
    argumentsNeeded_ = 0;
    argumentsHave_ = 0;
}

// Time constant 147 gives 109,000 ns, or 9,174 Hz. With the clamp at 212 the period lies between
// 44 and 256 us, so dividing by it is always defined.
Nanoseconds SoundBlaster::periodNs() const { return (256 - Nanoseconds{timeConstant_}) * 1000; }

void SoundBlaster::startOutput(std::size_t count, bool silent) {
    machine_.mixer().renderUntil(machine_.now());
    haltOutput();
    cutSegmentAt(machine_.now());
    outputStart_ = machine_.now();
    outputFirst_ = ringNext_;
    const std::span<const std::uint8_t> block = dma_.block();
    // A block shorter than the command's length sounds for as many samples as it has, while due
    // below still covers the full length.
    outputCount_ = silent ? 0 : std::min(count, block.size());
    for (std::size_t i = 0; i < outputCount_; ++i) ring_[(ringNext_ + i) % kRingSize] = block[i];
    ringNext_ += outputCount_;
    if (speakerOn_ && outputCount_ > 0) addSegment(outputStart_, outputFirst_, outputCount_);
    due = outputStart_ + static_cast<Nanoseconds>(count) * periodNs();
}

// Leaves the segments alone, so callers follow it with cutSegmentAt() to stop the sound too.
void SoundBlaster::haltOutput() {
    due = kNever;
    outputCount_ = 0;
}

// The segment stays after the transfer, because frames lag behind the clock and still need its
// samples.
void SoundBlaster::fire(Nanoseconds) {
    outputCount_ = 0;
    irq_.raise();
}

// Samples that would play from `time` on are dropped from the DAC's record.
void SoundBlaster::cutSegmentAt(Nanoseconds time) {
    for (std::size_t i = 0; i < segmentCount_; ++i) {
        Segment& s = segments_[i];
        if (s.end() <= time) continue;
        // Rounded up, so a sample that has begun is kept: a cut 250 us into a run with a 109 us
        // period leaves samples 0 to 2. D1h rounds the same way and resumes at 3.
        const Nanoseconds played = time <= s.start ? 0 : (time - s.start + s.periodNs - 1) / s.periodNs;
        s.count = static_cast<std::size_t>(played);
    }
}

void SoundBlaster::addSegment(Nanoseconds start, std::size_t first, std::size_t count) {
    // When full, the oldest segment gives way; the order of the array is the order of adding.
    if (segmentCount_ == kSegmentCapacity) {
        std::copy(segments_.begin() + 1, segments_.end(), segments_.begin());
        --segmentCount_;
    }
    segments_[segmentCount_++] = Segment{start, periodNs(), first, count};
}

Nanoseconds SoundBlaster::FrameTime(std::int64_t frame) {
    const std::int64_t seconds = frame / Mixer::kSampleRate;
    const std::int64_t rest = frame % Mixer::kSampleRate;
    return seconds * kNanosecondsPerSecond + rest * kNanosecondsPerSecond / Mixer::kSampleRate - kLatencyNs;
}

void SoundBlaster::render(std::int64_t firstFrame, float* out, std::size_t frames) {
    if (frames == 0) return;
    const std::int64_t lastFrame = firstFrame + static_cast<std::int64_t>(frames) - 1;
    const Nanoseconds first = FrameTime(firstFrame);
    const Nanoseconds last = FrameTime(lastFrame);
    for (std::size_t i = 0; i < segmentCount_; ++i) {
        const Segment& s = segments_[i];
        if (s.count == 0) continue;
        const Nanoseconds reach = static_cast<Nanoseconds>(kHalfTaps) * s.periodNs;
        if (s.start - reach > last || s.end() + reach < first) continue;
        const auto count = static_cast<std::int64_t>(s.count);
        const double period = static_cast<double>(s.periodNs);
        for (std::int64_t f = firstFrame; f <= lastFrame; ++f) {
            const Nanoseconds t = FrameTime(f);
            if (t < s.start - reach) continue;
            if (t > s.end() + reach) break;
            const double x = static_cast<double>(t - s.start) / period;
            // Before the segment's start x is negative, and floor keeps the fraction in range:
            // -0.25 gives -1 and 0.75, where a cast would give 0.
            const double whole = std::floor(x);
            // The kernel between its two nearest tabulated phases, linearly.
            const double position = (x - whole) * static_cast<double>(kPhases);
            // Keeps phase + 1 inside the table even if position rounds up to kPhases; blend is
            // then 1.
            const std::size_t phase = std::min(static_cast<std::size_t>(position), kPhases - 1);
            const auto blend = static_cast<float>(position - static_cast<double>(phase));
            const std::array<float, kTaps>& below = BuiltVoiceKernel[phase];
            const std::array<float, kTaps>& above = BuiltVoiceKernel[phase + 1];
            // At x = 20.3, with kHalfTaps at 16, the first tap falls on sample 5.
            const auto base = static_cast<std::int64_t>(whole) - static_cast<std::int64_t>(kHalfTaps - 1);
            float sum = 0.0f;
            for (std::size_t tap = 0; tap < kTaps; ++tap) {
                const std::int64_t k = base + static_cast<std::int64_t>(tap);
                // Samples outside the run count as silence, so overlapping kernels of neighbouring
                // segments simply add up.
                if (k < 0 || k >= count) continue;
                const std::uint8_t sample = ring_[(s.first + static_cast<std::size_t>(k)) % kRingSize];
                const float weight = below[tap] + blend * (above[tap] - below[tap]);
                sum += weight * (static_cast<float>(sample) - 128.0f);
            }
            out[f - firstFrame] += sum * (1.0f / 128.0f);
        }
    }
    discardUntil(firstFrame + static_cast<std::int64_t>(frames));
}

// Segments that no frame from `frame` on can reach are forgotten.
void SoundBlaster::discardUntil(std::int64_t frame) {
    const Nanoseconds t = FrameTime(frame);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < segmentCount_; ++i) {
        const Segment& s = segments_[i];
        // Uses the same reach as render(), so a segment goes once its kernel tail has passed;
        // those cut to no samples go here too.
        if (s.count > 0 && s.end() + static_cast<Nanoseconds>(kHalfTaps) * s.periodNs >= t) {
            segments_[kept++] = s;
        }
    }
    segmentCount_ = kept;
}

}  // namespace pc
