// Video and timing operations that the whole engine shares: retrace wait,
// display on and off, DAC block loads, VGA register sequences, the BIOS
// tick count and delays measured in its ticks, the picture's palette.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "scroller/content.h"

namespace pc {
class Machine;
}

namespace scroller {

struct Scroller;

// Until input status bit 3 (vertical retrace) is 1; at once during a retrace.
void WaitRetrace(pc::Machine& machine);
// Sequencer register 1 bit 5 (screen off), read and rewritten.
void DisplayOff(pc::Machine& machine);
void DisplayOn(pc::Machine& machine);
// Index `first` to 3C8h, then red, green, blue of each of `count` entries
// to 3C9h. `source` holds at least count x 3 bytes.
void LoadDacBlock(pc::Machine& machine, std::uint8_t first, std::uint16_t count, std::span<const std::uint8_t> source);
// Two sequencer pairs, then three graphics-controller pairs, index then value.
void ApplyVgaSequence(pc::Machine& machine, const VgaRegisterSequence& sequence);
// The BIOS tick count (0040:006Ch), read with interrupts disabled.
std::uint32_t ReadTickCount(pc::Machine& machine);
// Waits floor(min(h + 6, 65535) x 182 / 1000) changes of the tick count, at
// least one; or, where `endsEarly` is given, until it says so at a change.
void DelayHundredths(pc::Machine& machine, std::uint16_t hundredths, const std::function<bool()>& endsEarly = {});
// The number of tick-count changes that DelayHundredths waits for.
std::uint16_t DelayTicks(std::uint16_t hundredths);

void LoadPicturePalette(Scroller& scroller);
void ClearPicture(Scroller& scroller);

}  // namespace scroller
