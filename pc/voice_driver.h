// The digitized-voice driver of the Sound Blaster, as a program links it
// into its code: called by function number, plays Creative Voice File blocks
// in the background and keeps the caller's status word.
//
//  BX  function            arguments / result
//  3   initialise          AX = 0 ready, 1 no card answered the DSP reset
//  4   speaker             AX = 1 on, 0 off
//  5   status word         ES:DI = the word; it is set to 0 here, FFFFh while
//                          output runs, 0 when it ends or is stopped
//  6   output voice        ES:DI = the first data block; AX = 0 started, 1 not ready
//  8   stop voice output
//  9   terminate           output stopped, speaker off, interrupt given back
//
// Data blocks (type byte, 24-bit length, body):
//  0   terminator
//  1   sound data: time constant, packing (0 = 8-bit unsigned), samples
//  2   continuation: samples at the rate of the block before
//  3   silence: 16-bit sample count - 1, time constant
//  4   marker: the 16-bit marker goes to the status word
//  5   text (skipped)
//  6   repeat start: 16-bit count - 1 (FFFFh: endless); 7 repeat end
//  8   extended: 16-bit time constant (65536 - 256,000,000 / (channels x rate)),
//      packing, mode; it replaces the time constant and packing of the
//      sound-data block that follows. This card is mono: stereo data play as
//      one stream at the combined rate.
//  9   sound data, new format: 32-bit rate, bits, channels, 16-bit codec
// Blocks in any packing but 8-bit unsigned are passed over. The driver reads
// no byte outside the block span it was given: a block that runs past it ends
// the output there.
//
// The driver's own interrupt is IRQ 7 (vector 0Fh), installed at initialise
// and given back at terminate; on each end of DSP output it moves to the next
// block, or writes 0 to the status word, and then sends the EOI. It talks to
// the card at 220h through the DSP ports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/types.h"

namespace pc {

class Machine;

struct VoiceDriverRegisters {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    volatile std::uint16_t* statusWord = nullptr;  // ES:DI for function 5
    std::span<const std::uint8_t> block;           // ES:DI for function 6, to the end of its data
};

class VoiceDriver {
public:
    static constexpr std::uint16_t kInitialise = 3;
    static constexpr std::uint16_t kSpeaker = 4;
    static constexpr std::uint16_t kStatusWord = 5;
    static constexpr std::uint16_t kOutput = 6;
    static constexpr std::uint16_t kStop = 8;
    static constexpr std::uint16_t kTerminate = 9;

    // The far call to the driver's entry: function in BX, result in AX.
    void call(Machine& machine, VoiceDriverRegisters& registers);

    bool initialised() const { return initialised_; }

private:
    static void HandleInterrupt(Machine& machine, void* self);

    bool initialise(Machine& machine);
    void terminate(Machine& machine);
    void startOutput(Machine& machine, std::span<const std::uint8_t> blocks);
    void stopOutput(Machine& machine);
    // Starts the DSP on what comes next; false when the blocks are done.
    bool continueOutput(Machine& machine);
    bool nextBlock();
    void playChunk(Machine& machine);
    void writeStatus(std::uint16_t value);
    static void WriteDsp(Machine& machine, std::uint8_t value);

    bool initialised_ = false;
    FarPtr savedVector_{};
    bool irqWasMasked_ = false;
    volatile std::uint16_t* status_ = nullptr;

    bool playing_ = false;
    std::span<const std::uint8_t> blocks_;
    std::size_t nextBlock_ = 0;              // offset of the next block header
    std::span<const std::uint8_t> pending_;  // samples of the current block still to send
    std::uint32_t silencePending_ = 0;       // sample periods of silence still to run
    std::uint8_t timeConstant_ = 0;
    bool haveExtended_ = false;
    std::uint8_t extendedTimeConstant_ = 0;
    std::uint8_t extendedPacking_ = 0;
    std::size_t repeatStart_ = 0;
    std::uint16_t repeatsLeft_ = 0;
    bool repeatForever_ = false;
    bool soundSinceRepeat_ = false;
    bool lastPackingPlayable_ = false;  // what a continuation block goes by
};

}  // namespace pc
