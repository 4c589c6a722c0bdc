/*
 * Rotates ranges of the VGA palette directly in the DAC, through its ports, without keeping a copy
 * of the palette in memory. Each call waits for the retrace and advances the counters of the
 * active slots; a slot whose counter reaches its delay is rotated by one place. What carries over
 * between calls is the slots' counters and the DAC's own contents.
 */
#include "scroller/colour_cycling.h"

#include <array>
#include <cstdint>

#include "pc/machine.h"
#include "scroller/scroller.h"
#include "scroller/video_ops.h"

namespace scroller {
namespace {

constexpr std::uint16_t kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
constexpr std::uint8_t kModeTowardLower = 1;
constexpr std::uint8_t kModeOff = 2;

using DacEntry = std::array<std::uint8_t, 3>;

// The index is set once; the DAC then hands out red, green and blue on successive reads.
DacEntry ReadEntry(pc::Machine& machine, std::uint8_t index) {
    machine.out8(kDacReadIndex, index);
    DacEntry rgb{};
    for (std::uint8_t& component : rgb) component = machine.in8(kDacData);
    return rgb;
}

void WriteEntry(pc::Machine& machine, std::uint8_t index, const DacEntry& rgb) {
    machine.out8(kDacWriteIndex, index);
    for (const std::uint8_t component : rgb) machine.out8(kDacData, component);
}

// CLI ... POPF around one DAC transfer, so that no interrupt splits it.
class InterruptsOff {
public:
    // The flags are saved before CLI, so a caller that already had interrupts off still has them
    // off afterwards.
    explicit InterruptsOff(pc::Machine& machine) : cpu_(machine.cpu()), flags_(cpu_.saveFlags()) { cpu_.cli(); }
    ~InterruptsOff() { cpu_.restoreFlags(flags_); }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;

private:
    pc::Cpu& cpu_;
    std::uint16_t flags_;
};

DacEntry ReadEntryAlone(pc::Machine& machine, std::uint8_t index) {
    const InterruptsOff off(machine);
    return ReadEntry(machine, index);
}

void CopyEntry(pc::Machine& machine, std::uint8_t from, std::uint8_t to) {
    const InterruptsOff off(machine);
    // The read is an argument, so it finishes before WriteEntry sets the write index.
    WriteEntry(machine, to, ReadEntry(machine, from));
}

void WriteEntryAlone(pc::Machine& machine, std::uint8_t index, const DacEntry& rgb) {
    const InterruptsOff off(machine);
    WriteEntry(machine, index, rgb);
}

// Entries first to last (modulo 256; equal ends walk all 256) move one
// place; the end that falls off comes back at the other end.
void Rotate(pc::Machine& machine, const CycleSlot& slot) {
    if (slot.mode == kModeTowardLower) {
        // With first 4 and last 6, entry 4 is kept, 5 goes to 4, 6 to 5, and the kept colour to 6.
        const DacEntry kept = ReadEntryAlone(machine, slot.first);
        std::uint8_t i = slot.first;
        // Testing after the copy lets equal ends go round all 256 indices; the 8-bit index wraps
        // from 255 to 0.
        do {
            ++i;
            CopyEntry(machine, i, static_cast<std::uint8_t>(i - 1));
        } while (i != slot.last);
        WriteEntryAlone(machine, slot.last, kept);
    } else {
        // Works downward from the top, so each entry is read before its neighbour's colour
        // overwrites it.
        const DacEntry kept = ReadEntryAlone(machine, slot.last);
        std::uint8_t i = slot.last;
        do {
            --i;
            CopyEntry(machine, i, static_cast<std::uint8_t>(i + 1));
        } while (i != slot.first);
        WriteEntryAlone(machine, slot.first, kept);
    }
}

}  // namespace

void CycleColours(Scroller& scroller) {
    WaitRetrace(scroller.machine);
    for (CycleSlot& slot : scroller.cycleSlots) {
        if (slot.mode == kModeOff) continue;
        ++slot.counter;
        // From a zero counter, delay 3 rotates on every third call. Delays 0 and 1, and 80h to
        // FFh, which are negative here, rotate on every call.
        if (static_cast<std::int8_t>(slot.counter) < static_cast<std::int8_t>(slot.delay)) continue;
        slot.counter = 0;
        Rotate(scroller.machine, slot);
    }
}

}  // namespace scroller
