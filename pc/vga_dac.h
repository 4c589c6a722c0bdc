// The VGA's DAC: 256 colour entries of red, green and blue, 6 bits each.
//
//  port  dir  register
//  3C6h  R/W  PEL mask, ANDed with every colour index on its way to the table
//  3C7h  W    read index: the entry that reads of 3C9h start at
//  3C7h  R    DAC state: 00h after a write index was set, 03h after a read index
//  3C8h  R/W  write index: the entry that writes to 3C9h start at
//  3C9h  R/W  data: red, green, blue in turn. After blue the index moves on to
//             the next entry (255 wraps to 0). Written values keep their low
//             6 bits; an entry takes its new colour when its blue arrives.
//
// Setting either index restarts its component count at red.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class VgaDac {
public:
    void reset();

    std::uint8_t readPort(std::uint16_t port);
    void writePort(std::uint16_t port, std::uint8_t value);

    // Entry k is bytes 3k (red), 3k + 1 (green), 3k + 2 (blue), each 0-63.
    const std::array<std::uint8_t, 768>& entries() const { return entries_; }
    std::uint8_t pelMask() const { return pelMask_; }

private:
    std::array<std::uint8_t, 768> entries_{};
    std::array<std::uint8_t, 3> pending_{};  // components written for the entry at writeIndex_
    std::uint8_t writeIndex_ = 0;
    std::uint8_t writeComponent_ = 0;
    std::uint8_t readIndex_ = 0;
    std::uint8_t readComponent_ = 0;
    std::uint8_t pelMask_ = 0xFF;
    bool readMode_ = false;
};

}  // namespace pc
