/*
 * Drives the VGA through its index and data ports and measures time by watching the BIOS tick
 * count change. An index write has to come before its data access, because the data port acts on
 * the register selected last. DelayHundredths combines DelayTicks with repeated ReadTickCount
 * calls, so it gets past a wait only if the count keeps advancing.
 */
#include "scroller/video_ops.h"

#include <algorithm>

#include "pc/machine.h"
#include "pc/memory.h"
#include "scroller/scroller.h"

namespace scroller {
namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint16_t kSequencerIndex = 0x3C4, kSequencerData = 0x3C5;
constexpr std::uint16_t kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr std::uint16_t kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
constexpr std::uint8_t kClockingMode = 0x01;
constexpr std::uint8_t kScreenOff = 0x20;
constexpr std::uint32_t kTickCountAddress = pc::kBdaSegment * 16u + pc::bda::kTickCount;

// The index stays selected between the read and the write, so one index write serves both.
void SetClockingMode(pc::Machine& machine, bool screenOff) {
    machine.out8(kSequencerIndex, kClockingMode);
    const std::uint8_t mode = machine.in8(kSequencerData);
    machine.out8(kSequencerData, static_cast<std::uint8_t>(screenOff ? mode | kScreenOff : mode & ~kScreenOff));
}

}  // namespace

void WaitRetrace(pc::Machine& machine) {
    while ((machine.pollPort8(kInputStatus, kVerticalRetrace) & kVerticalRetrace) == 0) {}
}

void DisplayOff(pc::Machine& machine) { SetClockingMode(machine, true); }
void DisplayOn(pc::Machine& machine) { SetClockingMode(machine, false); }

void LoadDacBlock(pc::Machine& machine, std::uint8_t first, std::uint16_t count, std::span<const std::uint8_t> source) {
    // Written once: the DAC moves to the next entry by itself after every third component.
    machine.out8(kDacWriteIndex, first);
    const std::size_t bytes = std::size_t{count} * 3;
    for (std::size_t i = 0; i < bytes; ++i) machine.out8(kDacData, source[i]);
}

void ApplyVgaSequence(pc::Machine& machine, const VgaRegisterSequence& sequence) {
    for (const RegisterPair& pair : sequence.sequencer) {
        machine.out8(kSequencerIndex, pair.index);
        machine.out8(kSequencerData, pair.value);
    }
    for (const RegisterPair& pair : sequence.graphics) {
        machine.out8(kGraphicsIndex, pair.index);
        machine.out8(kGraphicsData, pair.value);
    }
}

std::uint32_t ReadTickCount(pc::Machine& machine) {
    pc::Cpu& cpu = machine.cpu();
    const std::uint16_t flags = cpu.saveFlags();
    // Keeps the timer interrupt from changing the count partway through the read. Restoring the
    // saved flags, rather than simply enabling interrupts, leaves them off for a caller that had
    // them off.
    cpu.cli();
    const std::uint32_t ticks = machine.pollMemory32(kTickCountAddress);
    cpu.restoreFlags(flags);
    return ticks;
}

std::uint16_t DelayTicks(std::uint16_t hundredths) {
    // 100 gives 106 x 182 / 1000 = 19 changes, and 0 gives 1. The cap holds the largest result at
    // 11927.
    const std::uint32_t h = std::min<std::uint32_t>(std::uint32_t{hundredths} + 6, 0xFFFF);
    return static_cast<std::uint16_t>(std::max<std::uint32_t>(h * 182 / 1000, 1));
}

// The first change can come at any moment after the start, so n changes take between n - 1 and n
// full ticks. For 100 hundredths that is 18 to 19 ticks, about a second.
void DelayHundredths(pc::Machine& machine, std::uint16_t hundredths, const std::function<bool()>& endsEarly) {
    std::uint32_t last = ReadTickCount(machine);
    for (std::uint16_t changes = DelayTicks(hundredths); changes > 0; --changes) {
        // Asked before each wait, the first included, so a delay can end at once; it isn't asked
        // while waiting for a change.
        if (endsEarly && endsEarly()) return;
        std::uint32_t now = ReadTickCount(machine);
        while (now == last) now = ReadTickCount(machine);
        last = now;
    }
}

void LoadPicturePalette(Scroller& scroller) { LoadDacBlock(scroller.machine, 0, 256, scroller.content.palette); }

void ClearPicture(Scroller& scroller) {
    scroller.picture.fill(0);
    // The fill writes the picture directly, without going through the machine, which is therefore
    // told the byte count here.
    scroller.machine.chargeMemory(scroller.picture.size());
}

}  // namespace scroller
