// What the VGA decodes in the A000:0000-B000:FFFF window. Machine routes CPU
// accesses in that window here and charges them by the profile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/types.h"

namespace pc {

// One write of the CPU into the video window, after it took effect: `count`
// bytes from `linear`, their values in `bytes`, or all `fill` when bytes is null.
struct VideoWrite {
    Nanoseconds time = 0;
    std::uint32_t linear = 0;
    std::size_t count = 0;
    const std::uint8_t* bytes = nullptr;
    std::uint8_t fill = 0;
};

class VideoObserver {
public:
    virtual ~VideoObserver() = default;
    virtual void onVideoWrite(const VideoWrite& write) = 0;
};

class VideoMemory {
public:
    virtual ~VideoMemory() = default;
    virtual std::uint8_t readVideo(std::uint32_t linear) = 0;
    virtual void writeVideo(std::uint32_t linear, std::uint8_t value) = 0;
    // Bulk forms; the defaults go byte by byte.
    virtual void writeVideoBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t count);
    virtual void fillVideo(std::uint32_t linear, std::uint8_t value, std::size_t count);
    virtual void readVideoBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t count);
};

}  // namespace pc
