/*
 * Plays a chain of voice blocks on the sound card while the calling program runs on. An output
 * call resets the walk over the block span and starts the first DSP transfer; from then on each
 * card interrupt starts the next one, until the walk ends and the status word goes to 0. The walk
 * turns one block at a time into pending samples or pending silence, which are sent in pieces the
 * DSP can count. Initialising has to succeed before output is accepted, and the interrupt handler
 * shares its state with the calls.
 */
#include "pc/voice_driver.h"

#include <algorithm>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/sound_blaster.h"

namespace pc {
namespace {

constexpr std::uint16_t kPicCommandPort = 0x20;
constexpr std::uint16_t kPicMaskPort = 0x21;
constexpr std::uint8_t kNonSpecificEoi = 0x20;
constexpr std::uint8_t kIrqMaskBit = 1u << kSoundBlasterIrq;

constexpr std::uint16_t kStatusPlaying = 0xFFFF;
// The DSP takes a transfer length as count minus one in 16 bits, so 65,536 samples go out as
// FFFFh.
constexpr std::size_t kMaxDspTransfer = 65536;
constexpr int kResetPolls = 100;
constexpr std::uint8_t kPackingUnsigned8 = 0;

enum BlockType : std::uint8_t {
    kTerminator = 0,
    kSoundData = 1,
    kContinuation = 2,
    kSilence = 3,
    kMarker = 4,
    kText = 5,
    kRepeatStart = 6,
    kRepeatEnd = 7,
    kExtended = 8,
    kSoundDataNew = 9,
};

std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

void VoiceDriver::WriteDsp(Machine& machine, std::uint8_t value) {
    // Bit 7 stays set while the DSP is busy. There is no time-out, and a port without a card reads
    // FFh, so callers get here only once initialised_ or playing_ holds.
    while ((machine.in8(SoundBlaster::kWritePort) & 0x80) != 0) {}
    machine.out8(SoundBlaster::kWritePort, value);
}

void VoiceDriver::writeStatus(std::uint16_t value) {
    if (status_ != nullptr) *status_ = value;
}

void VoiceDriver::call(Machine& machine, VoiceDriverRegisters& r) {
    switch (r.bx) {
        case kInitialise:
            r.ax = initialise(machine) ? 0 : 1;
            break;
        case kSpeaker:
            if (initialised_) WriteDsp(machine, r.ax != 0 ? 0xD1 : 0xD3);
            r.ax = 0;
            break;
        case kStatusWord:
            // The pointer is kept after the call and written from the interrupt handler, so the
            // word has to outlive the output.
            status_ = r.statusWord;
            writeStatus(0);
            r.ax = 0;
            break;
        case kOutput:
            if (!initialised_) {
                r.ax = 1;
                break;
            }
            startOutput(machine, r.block);
            r.ax = 0;
            break;
        case kStop:
            stopOutput(machine);
            r.ax = 0;
            break;
        case kTerminate:
            terminate(machine);
            r.ax = 0;
            break;
        default:
            break;
    }
}

// DSP reset: 1 then 0 to the reset port, then the DSP answers AAh once its
// data-available bit is set. Where no card decodes the ports, both read FFh.
bool VoiceDriver::initialise(Machine& machine) {
    // A second run would save the driver's own handler as the vector to give back.
    if (initialised_) return true;
    machine.out8(SoundBlaster::kResetPort, 1);
    for (int i = 0; i < 3; ++i) machine.in8(SoundBlaster::kResetPort);  // about 3 us
    machine.out8(SoundBlaster::kResetPort, 0);
    bool answered = false;
    for (int i = 0; i < kResetPolls && !answered; ++i) {
        if ((machine.in8(SoundBlaster::kDataAvailablePort) & 0x80) != 0) {
            answered = machine.in8(SoundBlaster::kReadDataPort) == 0xAA;
        }
    }
    if (!answered) return false;

    savedVector_ = machine.dos().getVector(kSoundBlasterVector);
    // The handler goes in before the mask bit is cleared, so the first IRQ let through already
    // finds it.
    machine.dos().setVector(kSoundBlasterVector, machine.cpu().defineCode(HandleInterrupt, this));
    const std::uint8_t mask = machine.in8(kPicMaskPort);
    irqWasMasked_ = (mask & kIrqMaskBit) != 0;
    machine.out8(kPicMaskPort, static_cast<std::uint8_t>(mask & ~kIrqMaskBit));
    initialised_ = true;
    return true;
}

void VoiceDriver::terminate(Machine& machine) {
    if (!initialised_) return;
    stopOutput(machine);
    WriteDsp(machine, 0xD3);
    const std::uint8_t mask = machine.in8(kPicMaskPort);
    // Rebuilt from the mask as it is now, so changes made to other IRQ bits since initialise
    // survive.
    machine.out8(kPicMaskPort, static_cast<std::uint8_t>(irqWasMasked_ ? mask | kIrqMaskBit : mask & ~kIrqMaskBit));
    machine.dos().setVector(kSoundBlasterVector, savedVector_);
    initialised_ = false;
}

void VoiceDriver::startOutput(Machine& machine, std::span<const std::uint8_t> blocks) {
    stopOutput(machine);
    // Only a view: the caller's bytes must stay in place until output ends.
    blocks_ = blocks;
    nextBlock_ = 0;
    pending_ = {};
    silencePending_ = 0;
    haveExtended_ = false;
    repeatsLeft_ = 0;
    repeatForever_ = false;
    playing_ = true;
    // Written before the first block is read, because a marker at the front replaces it. A chain
    // with nothing to play brings it back to 0 before the call returns.
    writeStatus(kStatusPlaying);
    if (!continueOutput(machine)) {
        playing_ = false;
        writeStatus(0);
    }
}

void VoiceDriver::stopOutput(Machine& machine) {
    if (!playing_) return;
    WriteDsp(machine, 0xD0);
    playing_ = false;
    writeStatus(0);
}

// IRQ 7: the DSP has sent its last byte (or run its silence).
void VoiceDriver::HandleInterrupt(Machine& machine, void* self) {
    auto& driver = *static_cast<VoiceDriver*>(self);
    machine.in8(SoundBlaster::kDataAvailablePort);  // acknowledges the DSP
    // An interrupt that arrives after a stop is still acknowledged and ended, but starts nothing.
    if (driver.playing_ && !driver.continueOutput(machine)) {
        driver.playing_ = false;
        driver.writeStatus(0);
    }
    machine.out8(kPicCommandPort, kNonSpecificEoi);
}

bool VoiceDriver::continueOutput(Machine& machine) {
    // A repeat loop that holds no sound would never end: its end block
    // stops repeating when nothing played since its start.
    for (;;) {
        // What is left of the current block goes first, so a marker behind a sound is not read
        // until that sound's last transfer has ended.
        if (!pending_.empty() || silencePending_ > 0) {
            playChunk(machine);
            return true;
        }
        if (!nextBlock()) return false;
    }
}

void VoiceDriver::playChunk(Machine& machine) {
    // Set here and not while parsing, so a sound block without samples does not count as sound in
    // a repeat loop.
    soundSinceRepeat_ = true;
    if (silencePending_ > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(silencePending_, kMaxDspTransfer);
        silencePending_ -= n;
        WriteDsp(machine, 0x40);
        WriteDsp(machine, timeConstant_);
        WriteDsp(machine, 0x80);
        WriteDsp(machine, static_cast<std::uint8_t>(n - 1));
        WriteDsp(machine, static_cast<std::uint8_t>((n - 1) >> 8));
        return;
    }
    const std::size_t n = std::min(pending_.size(), kMaxDspTransfer);
    // The DMA channel has to be ready before the command, since the DSP asks for bytes once it has
    // the length. A block of 70,000 samples goes as 65,536 and then 4,464.
    machine.isa().dma(kSoundBlasterDma).program(pending_.first(n));
    pending_ = pending_.subspan(n);
    WriteDsp(machine, 0x40);
    WriteDsp(machine, timeConstant_);
    WriteDsp(machine, 0x14);
    WriteDsp(machine, static_cast<std::uint8_t>(n - 1));
    WriteDsp(machine, static_cast<std::uint8_t>((n - 1) >> 8));
}

// Reads the block at nextBlock_ and takes its effect; false at the
// terminator or the end of the span.
bool VoiceDriver::nextBlock() {
    const std::size_t at = nextBlock_;
    if (at >= blocks_.size() || blocks_[at] == kTerminator || blocks_.size() - at < 4) return false;
    const std::uint8_t type = blocks_[at];
    const std::size_t length =
        blocks_[at + 1] | (std::size_t{blocks_[at + 2]} << 8) | (std::size_t{blocks_[at + 3]} << 16);
    const std::size_t available = blocks_.size() - at - 4;
    const std::span<const std::uint8_t> body = blocks_.subspan(at + 4, std::min(length, available));
    nextBlock_ = length <= available ? at + 4 + length : blocks_.size();

    switch (type) {
        case kSoundData: {
            if (body.size() < 2) break;
            std::uint8_t timeConstant = body[0];
            std::uint8_t packing = body[1];
            // An extended block counts once; it waits across other block types until a sound-data
            // block takes it.
            if (haveExtended_) {
                timeConstant = extendedTimeConstant_;
                packing = extendedPacking_;
                haveExtended_ = false;
            }
            lastPackingPlayable_ = packing == kPackingUnsigned8;
            if (!lastPackingPlayable_) break;
            timeConstant_ = timeConstant;
            pending_ = body.subspan(2);
            break;
        }
        case kContinuation:
            if (lastPackingPlayable_) pending_ = body;
            break;
        case kSilence:
            if (body.size() < 3) break;
            // Widened before adding, so FFFFh gives 65,536 periods and not 0.
            silencePending_ = std::uint32_t{Word(body, 0)} + 1;
            timeConstant_ = body[2];
            break;
        case kMarker:
            if (body.size() >= 2) writeStatus(Word(body, 0));
            break;
        case kRepeatStart:
            if (body.size() < 2) break;
            // Already past this block, so a jump back does not reload the count.
            repeatStart_ = nextBlock_;
            repeatForever_ = Word(body, 0) == 0xFFFF;
            repeatsLeft_ = Word(body, 0);
            soundSinceRepeat_ = false;
            break;
        case kRepeatEnd:
            // With a count of 2 the end block is met at 2, 1 and 0 and jumps back twice: three
            // passes.
            if ((repeatForever_ || repeatsLeft_ > 0) && soundSinceRepeat_) {
                if (!repeatForever_) --repeatsLeft_;
                nextBlock_ = repeatStart_;
                soundSinceRepeat_ = false;
            }
            break;
        case kExtended:
            if (body.size() < 4) break;
            // Just the high byte reaches the DSP: 3800h gives 38h, or 56, which is 200 us a
            // sample.
            extendedTimeConstant_ = static_cast<std::uint8_t>(Word(body, 0) >> 8);
            extendedPacking_ = body[2];
            haveExtended_ = true;
            break;
        case kSoundDataNew: {
            if (body.size() < 12) break;
            const std::uint32_t rate = Word(body, 0) | (std::uint32_t{Word(body, 2)} << 16);
            const std::uint8_t bits = body[4];
            const std::uint8_t channels = body[5];
            const std::uint16_t codec = Word(body, 6);
            lastPackingPlayable_ = bits == 8 && codec == 0 && channels > 0 && rate > 0;
            if (!lastPackingPlayable_) break;
            // Microseconds per sample over all channels: 5000 Hz mono gives 200 and a constant of
            // 56. The clamp keeps the constant within 0 to 255.
            const std::uint64_t period = 1'000'000 / (std::uint64_t{rate} * channels);
            timeConstant_ = static_cast<std::uint8_t>(256 - std::clamp<std::uint64_t>(period, 1, 256));
            pending_ = body.subspan(12);
            break;
        }
        default:
            break;  // text and unknown blocks are passed over
    }
    return true;
}

}  // namespace pc
