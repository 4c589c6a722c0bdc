/*
 * Keeps a request in irr_ from raise() until it is acknowledged, which moves the bit to isr_ and
 * yields a vector. The in-service bit then holds back its own and lower priorities until an EOI or
 * ICW1 on port 20h clears it. Port 21h serves both the mask and the initialisation words, and
 * initStep_ decides which of them a write means.
 */
#include "pc/pic.h"

#include "pc/isa_bus.h"

namespace pc {

Pic::Pic(PortBus& bus) : ports_(bus.claim({0x20, 0x21}, *this)) {}

void Pic::raise(int irq) { irr_ = static_cast<std::uint8_t>(irr_ | (1u << irq)); }

void InterruptLine::raise() const {
    if (pic_ != nullptr) pic_->raise(irq_);
}

// Scanning from IRQ 0 upward meets the highest priority first. With IRQ 1 in service, a pending
// unmasked IRQ 0 is still returned, but a request on IRQ 1 or 3 gives -1.
int Pic::deliverableIrq() const {
    for (int irq = 0; irq < 8; ++irq) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
        if (isr_ & bit) return -1;  // this or a higher priority is in service
        if ((irr_ & bit) && !(imr_ & bit)) return irq;
    }
    return -1;
}

std::optional<std::uint8_t> Pic::acknowledgeRequest() {
    const int irq = deliverableIrq();
    if (irq < 0) return std::nullopt;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
    irr_ = static_cast<std::uint8_t>(irr_ & ~bit);
    isr_ |= bit;
    return static_cast<std::uint8_t>(vectorBase_ + irq);
}

std::uint8_t Pic::readPort(std::uint16_t port) {
    if (port == 0x21) return imr_;
    return readIsr_ ? isr_ : irr_;
}

void Pic::writePort(std::uint16_t port, std::uint8_t value) {
    if (port == 0x20) {
        if (value & 0x10) {  // ICW1
            initStep_ = 2;
            expectIcw4_ = (value & 0x01) != 0;
            single_ = (value & 0x02) != 0;
            imr_ = 0;
            isr_ = 0;
            readIsr_ = false;
            return;
        }
        if ((value & 0x18) == 0x08) {  // OCW3
            if (value & 0x02) readIsr_ = (value & 0x01) != 0;
            return;
        }
        // OCW2
        const std::uint8_t command = value & 0xE0;
        if (command == 0x20) {  // non-specific EOI: highest priority in service
            for (int irq = 0; irq < 8; ++irq) {
                if (isr_ & (1u << irq)) {
                    isr_ = static_cast<std::uint8_t>(isr_ & ~(1u << irq));
                    break;
                }
            }
        } else if (command == 0x60) {  // specific EOI
            isr_ = static_cast<std::uint8_t>(isr_ & ~(1u << (value & 7)));
        }
        return;
    }
    switch (initStep_) {
        case 2:
            // The IRQ number fills the low three bits, so base 08h gives vectors 08h to 0Fh.
            vectorBase_ = value & 0xF8;
            // After an ICW1 of 13h this goes straight to step 4, so the third write to 21h sets
            // the mask.
            initStep_ = single_ ? (expectIcw4_ ? 4 : 0) : 3;
            return;
        case 3:
            initStep_ = expectIcw4_ ? 4 : 0;
            return;
        case 4:
            initStep_ = 0;
            return;
        default:
            imr_ = value;
    }
}

}  // namespace pc
