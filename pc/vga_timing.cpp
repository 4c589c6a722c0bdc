/*
 * Converts between nanoseconds and dots of the display, and works out from a time alone the status
 * bits, their next change and the frame and retrace counts. Time 0 is dot 0 of frame 0, and no
 * state is kept, so a caller may ask about any moment in any order. The functions find a position
 * with DotsAt, which rounds down, and turn a dot back into a time with TimeOfDot, which rounds up.
 */
#include "pc/vga_timing.h"

namespace pc::vga_timing {
namespace {

constexpr std::int64_t kDotsPerMillisecond = kDotClockHz / 1000;
constexpr std::int64_t kNsPerMillisecond = 1'000'000;
// The conversions use dots per millisecond, which is exact only for a clock of whole kilohertz.
static_assert(kDotsPerMillisecond * 1000 == kDotClockHz);
constexpr std::int64_t kRetraceFirstDot = kRetraceFirstLine * kDotsPerLine;

}  // namespace

// Whole seconds and the rest are converted apart, so that the products stay
// far inside 64 bits for any run length.
std::int64_t DotsAt(Nanoseconds t) {
    const std::int64_t seconds = t / kNanosecondsPerSecond, rest = t % kNanosecondsPerSecond;
    return seconds * kDotClockHz + rest * kDotsPerMillisecond / kNsPerMillisecond;
}

Nanoseconds TimeOfDot(std::int64_t dot) {
    const std::int64_t seconds = dot / kDotClockHz, rest = dot % kDotClockHz;
    // Adding the divisor less one rounds up to the first nanosecond at which the dot is reached.
    // Rounded down, DotsAt could still give the dot before, and a change would be reported too
    // early.
    return seconds * kNanosecondsPerSecond + (rest * kNsPerMillisecond + kDotsPerMillisecond - 1) / kDotsPerMillisecond;
}

std::uint8_t StatusBits(Nanoseconds t) {
    const std::int64_t inFrame = DotsAt(t) % kDotsPerFrame;
    const std::int64_t line = inFrame / kDotsPerLine, dot = inFrame % kDotsPerLine;
    std::uint8_t bits = 0;
    if (line >= kDisplayedLines || dot >= kDisplayedDots) bits |= kStatusDisplayDisabled;
    if (line >= kRetraceFirstLine && line < kRetraceFirstLine + kRetraceLines) bits |= kStatusVerticalRetrace;
    return bits;
}

Nanoseconds NextStatusChange(Nanoseconds t) {
    const std::int64_t dots = DotsAt(t);
    const std::int64_t frameStart = dots - dots % kDotsPerFrame;
    const std::int64_t inFrame = dots - frameStart;
    const std::int64_t line = inFrame / kDotsPerLine, dot = inFrame % kDotsPerLine;
    std::int64_t next = 0;
    if (line < kDisplayedLines) {
        if (dot < kDisplayedDots) {
            next = line * kDotsPerLine + kDisplayedDots;  // horizontal blanking begins
        } else if (line + 1 < kDisplayedLines) {
            next = (line + 1) * kDotsPerLine;  // next displayed line
        } else {
            // After the last displayed line, bit 0 stays set through vertical blanking, so the
            // next change is bit 3.
            next = kRetraceFirstDot;
        }
    } else if (line < kRetraceFirstLine) {
        next = kRetraceFirstDot;
    } else if (line < kRetraceFirstLine + kRetraceLines) {
        next = kRetraceFirstDot + kRetraceLines * kDotsPerLine;
    } else {
        next = kDotsPerFrame;  // first displayed dot of the next frame
    }
    return TimeOfDot(frameStart + next);
}

Nanoseconds NextRetraceChange(Nanoseconds t) {
    const std::int64_t dots = DotsAt(t);
    const std::int64_t frameStart = dots - dots % kDotsPerFrame;
    const std::int64_t inFrame = dots - frameStart;
    constexpr std::int64_t kRetraceEndDot = kRetraceFirstDot + kRetraceLines * kDotsPerLine;
    // Holds when this frame's retrace is already over.
    std::int64_t next = kDotsPerFrame + kRetraceFirstDot;  // the next frame's retrace
    if (inFrame < kRetraceFirstDot) {
        next = kRetraceFirstDot;
    } else if (inFrame < kRetraceEndDot) {
        next = kRetraceEndDot;
    }
    return TimeOfDot(frameStart + next);
}

std::int64_t FrameAt(Nanoseconds t) { return DotsAt(t) / kDotsPerFrame; }

std::uint64_t RetracesBegun(Nanoseconds t) {
    const std::int64_t dots = DotsAt(t);
    if (dots < kRetraceFirstDot) return 0;
    // The retrace that starts at this very dot counts as begun, hence the + 1.
    return static_cast<std::uint64_t>((dots - kRetraceFirstDot) / kDotsPerFrame) + 1;
}

// Counts from 0: at the time returned for n, RetracesBegun gives n + 1.
Nanoseconds RetraceStart(std::uint64_t n) {
    return TimeOfDot(static_cast<std::int64_t>(n) * kDotsPerFrame + kRetraceFirstDot);
}

}  // namespace pc::vga_timing
