// Sound Blaster 2.0 digitized-sound part at base port 220h, IRQ 7, DMA 1:
// the DSP as far as a voice driver uses it, and its 8-bit DAC.
//
//  port  dir  register
//  226h  W    reset: 1 then 0 stops output, turns the speaker off and queues AAh
//  22Ah  R    read data (AAh after a reset, the version after E1h)
//  22Ch  W    command and its argument bytes
//  22Ch  R    write status: bit 7 clear, the DSP always takes a byte at once
//  22Eh  R    bit 7 read data available; the read acknowledges the DSP's IRQ
//
//  cmd   args          what it does
//  14h   len lo, hi    8-bit output of len + 1 bytes from the DMA block, IRQ 7 at the end
//  40h   tc            time constant: one sample every 256 - tc microseconds
//  80h   len lo, hi    silence of len + 1 sample periods, IRQ 7 at the end
//  D0h                 halt output (no IRQ)
//  D1h / D3h           speaker (DAC output) on / off
//  E1h                 version: 02h, 01h
//
// The DMA controller is not modelled: `setDmaBlock` stands for programming
// channel 1 with the address and count of the bytes to send. The DSP takes
// the bytes when the output starts, into a buffer of the card's own, so that
// nothing of the program's memory is read after that (the program may have
// ended by the time the last samples are rendered). Output runs at most at
// 23 kHz (time constant 212), the DSP's limit for this command.
//
// The DAC's samples are resampled to the mixer's rate by band-limited
// (windowed-sinc) interpolation, 4.096 ms behind the clock so that every
// sample an output frame needs is known when the frame is rendered. Image
// rejection at 9,174 Hz (time constant 147): everything above 4.6 kHz at
// least 85 dB below a tone up to 3.4 kHz, 75 dB up to 4 kHz.
// Present only when the profile has a Sound Blaster.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/band_limited_kernel.h"
#include "pc/isa_bus.h"
#include "pc/machine_part.h"
#include "pc/mixer.h"
#include "pc/port_bus.h"
#include "pc/scheduler.h"
#include "pc/types.h"
#include "pc/zeroed_array.h"

namespace pc {

class Machine;

constexpr std::uint16_t kSoundBlasterBase = 0x220;
constexpr int kSoundBlasterIrq = 7;
constexpr int kSoundBlasterDma = 1;
constexpr std::uint8_t kSoundBlasterVector = 0x0F;  // IRQ 7 behind the BIOS's PIC set-up

class SoundBlaster final : public MachinePart, public PortDevice, public AudioSource, private TimedEvent {
public:
    static constexpr std::uint16_t kResetPort = kSoundBlasterBase + 0x6;
    static constexpr std::uint16_t kReadDataPort = kSoundBlasterBase + 0xA;
    static constexpr std::uint16_t kWritePort = kSoundBlasterBase + 0xC;
    static constexpr std::uint16_t kDataAvailablePort = kSoundBlasterBase + 0xE;

    // Plugged into the bus: IRQ 7 and DMA channel 1 are its lines.
    SoundBlaster(Machine& machine, IsaBus& bus);

    void powerOn() override;

    bool outputActive() const { return due != kNever; }
    bool speakerOn() const { return speakerOn_; }

    std::uint8_t readPort(std::uint16_t port) override;
    void writePort(std::uint16_t port, std::uint8_t value) override;

    void render(std::int64_t firstFrame, float* out, std::size_t frames) override;
    void discardUntil(std::int64_t frame) override;

private:
    // A run of samples on the DAC: sample k, at ring position `first` + k,
    // sounds from `start` + k x `periodNs`.
    struct Segment {
        Nanoseconds start = 0;
        Nanoseconds periodNs = 0;
        std::size_t first = 0;
        std::size_t count = 0;
        Nanoseconds end() const { return start + periodNs * static_cast<Nanoseconds>(count); }
    };

    void fire(Nanoseconds due) override;
    void reset();
    void command(std::uint8_t value);
    void runCommand();
    void startOutput(std::size_t count, bool silent);
    void haltOutput();
    void cutSegmentAt(Nanoseconds time);
    void addSegment(Nanoseconds start, std::size_t first, std::size_t count);
    Nanoseconds periodNs() const;

    // Output frame `frame` sounds what the DAC played this long ago.
    static Nanoseconds FrameTime(std::int64_t frame);

    static constexpr std::size_t kSegmentCapacity = 8;
    // Two of the longest transfers: a byte is overwritten only long after it played.
    static constexpr std::size_t kRingSize = 2 * 65536;
    static constexpr std::size_t kHalfTaps = kVoiceHalfTaps;
    static constexpr std::size_t kTaps = kVoiceTaps;
    static constexpr std::size_t kPhases = kVoicePhases;
    // Half the kernel at the longest sample period (time constant 0).
    static constexpr Nanoseconds kLatencyNs = kHalfTaps * 256'000;

    Machine& machine_;
    InterruptLine irq_;
    DmaChannel& dma_;
    bool speakerOn_ = false;
    std::uint8_t resetLatch_ = 0;
    std::uint8_t timeConstant_ = 0;

    std::array<std::uint8_t, 4> readQueue_{};
    std::size_t readCount_ = 0;
    std::uint8_t lastRead_ = 0xFF;

    std::uint8_t pendingCommand_ = 0;
    std::array<std::uint8_t, 2> arguments_{};
    std::size_t argumentsNeeded_ = 0;
    std::size_t argumentsHave_ = 0;

    Nanoseconds outputStart_ = 0;
    std::size_t outputFirst_ = 0;  // ring position of what the running 14h sends
    std::size_t outputCount_ = 0;
    ZeroedArray<std::uint8_t, kRingSize> ring_;
    std::size_t ringNext_ = 0;  // grows without end; positions are taken modulo kRingSize

    std::array<Segment, kSegmentCapacity> segments_{};
    std::size_t segmentCount_ = 0;
    PortClaim ports_;
    MixerInput mixerInput_;
};

}  // namespace pc
