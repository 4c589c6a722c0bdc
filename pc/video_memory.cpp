/*
 * Supplies the bulk transfers as loops over the one-byte virtual calls, in ascending address
 * order, so a class that overrides just readVideo and writeVideo gets working block forms; a count
 * of 0 touches nothing.
 */
#include "pc/video_memory.h"

namespace pc {

void VideoMemory::writeVideoBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) writeVideo(static_cast<std::uint32_t>(linear + i), src[i]);
}

void VideoMemory::fillVideo(std::uint32_t linear, std::uint8_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) writeVideo(static_cast<std::uint32_t>(linear + i), value);
}

void VideoMemory::readVideoBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) dst[i] = readVideo(static_cast<std::uint32_t>(linear + i));
}

}  // namespace pc
