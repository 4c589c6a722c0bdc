/*
 * Keeps the colour table behind four ports, with separate index and component counters for reading
 * and writing, so one does not disturb the other's position. Written components gather in pending_
 * and reach the table together, which means a read never sees a half-changed colour; reads take
 * their bytes straight from the table.
 */
#include "pc/vga_dac.h"

namespace pc {

// Assigning a new object sets the mask to FFh, not 0, so colour indexes pass unchanged after a
// reset.
void VgaDac::reset() { *this = VgaDac{}; }

std::uint8_t VgaDac::readPort(std::uint16_t port) {
    switch (port) {
        case 0x3C6:
            return pelMask_;
        case 0x3C7:
            return readMode_ ? std::uint8_t{0x03} : std::uint8_t{0x00};
        case 0x3C8:
            return writeIndex_;
        case 0x3C9: {
            const std::uint8_t value = entries_[readIndex_ * 3u + readComponent_];
            if (++readComponent_ == 3) {
                readComponent_ = 0;
                ++readIndex_;  // 8 bits: 255 wraps to 0
            }
            return value;
        }
        default:
            return 0xFF;
    }
}

void VgaDac::writePort(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x3C6:
            pelMask_ = value;
            break;
        case 0x3C7:
            readIndex_ = value;
            readComponent_ = 0;
            readMode_ = true;
            break;
        case 0x3C8:
            writeIndex_ = value;
            writeComponent_ = 0;
            readMode_ = false;
            break;
        case 0x3C9:
            pending_[writeComponent_] = static_cast<std::uint8_t>(value & 0x3F);
            if (++writeComponent_ == 3) {
                writeComponent_ = 0;
                for (unsigned c = 0; c < 3; ++c) entries_[writeIndex_ * 3u + c] = pending_[c];
                ++writeIndex_;
            }
            break;
        default:
            break;
    }
}

}  // namespace pc
