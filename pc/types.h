// Basic types shared by the virtual PC and the programs that run on it.
#pragma once

#include <cstdint>

namespace pc {

// Virtual time since power-on.
using Nanoseconds = std::int64_t;

constexpr Nanoseconds kNanosecondsPerSecond = 1'000'000'000;
constexpr Nanoseconds kNever = INT64_MAX;

// A real-mode far address, segment:offset.
struct FarPtr {
    std::uint16_t offset = 0;
    std::uint16_t segment = 0;

    constexpr std::uint32_t linear() const { return (std::uint32_t{segment} << 4) + offset; }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// Thrown by DOS terminate (INT 21h 4Ch): unwinds the program back to the host.
struct ProgramExit {
    std::uint8_t code = 0;
};

// Thrown out of the program when the host powers the machine off
// (window closed, --max-seconds reached).
struct PowerOff {
    enum class Reason { HostRequest, TimeLimit };
    Reason reason = Reason::HostRequest;
};

}  // namespace pc
