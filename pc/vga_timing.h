// Display timing of the VGA's 400-line modes (03h and 13h): a 25.175 MHz dot
// clock, 800 dots by 449 lines per frame, 70.086 frames a second, counted
// from power-on. Everything here is a pure function of the machine clock.
//
//  lines 0-399, dots 0-639    display enabled     input status (3DAh) bit 0 = 0
//  any other dot               blanking            bit 0 = 1
//  lines 412-413               vertical retrace    bit 3 = 1
#pragma once

#include <cstdint>

#include "pc/types.h"

namespace pc::vga_timing {

constexpr std::int64_t kDotClockHz = 25'175'000;
constexpr std::int64_t kDotsPerLine = 800;
constexpr std::int64_t kLinesPerFrame = 449;
constexpr std::int64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
constexpr std::int64_t kDisplayedDots = 640;
constexpr std::int64_t kDisplayedLines = 400;
constexpr std::int64_t kRetraceFirstLine = 412;
constexpr std::int64_t kRetraceLines = 2;

constexpr std::uint8_t kStatusDisplayDisabled = 0x01;
constexpr std::uint8_t kStatusVerticalRetrace = 0x08;

// Dot clocks since power-on at time t (t >= 0).
std::int64_t DotsAt(Nanoseconds t);
// The first nanosecond at which DotsAt reaches `dot`.
Nanoseconds TimeOfDot(std::int64_t dot);

// Bits 0 and 3 of the input status register at time t.
std::uint8_t StatusBits(Nanoseconds t);
// The first time after t at which StatusBits gives another value.
Nanoseconds NextStatusChange(Nanoseconds t);
// The first time after t at which bit 3 (vertical retrace) changes.
Nanoseconds NextRetraceChange(Nanoseconds t);

// Index of the frame being scanned at time t (0 from power-on).
std::int64_t FrameAt(Nanoseconds t);
// Vertical retraces that have begun at or before t.
std::uint64_t RetracesBegun(Nanoseconds t);
// The time at which retrace number `n` (0-based) begins.
Nanoseconds RetraceStart(std::uint64_t n);

}  // namespace pc::vga_timing
