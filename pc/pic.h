// 8259A programmable interrupt controller (the master; IRQ 0-7).
//
//  port  dir  register
//  20h   W    ICW1 (bit 4 set) / OCW2 (EOI: 20h non-specific, 60h+n specific) / OCW3 (0Ah read IRR, 0Bh read ISR)
//  20h   R    IRR or ISR, as chosen by the last OCW3
//  21h   W    ICW2-ICW4 during initialisation, else IMR (1 = masked)
//  21h   R    IMR
//
// Fully nested mode, IRQ 0 highest. An IRQ is delivered while its IRR bit is
// set, it is unmasked and no IRQ of equal or higher priority is in service;
// delivery moves it from IRR to ISR. The BIOS programs vector base 08h.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine_part.h"
#include "pc/port_bus.h"

namespace pc {

class Pic final : public MachinePart, public PortDevice {
public:
    explicit Pic(PortBus& bus);

    void raise(int irq);  // edge on the IRQ line
    // The vector of the IRQ to deliver now, which goes in service; none if
    // nothing may be delivered.
    std::optional<std::uint8_t> acknowledge() {
        if ((irr_ & ~imr_) == 0) return std::nullopt;  // the common case: nothing requested
        return acknowledgeRequest();
    }
    std::uint8_t vectorBase() const { return vectorBase_; }
    bool hasDeliverable() const { return (irr_ & ~imr_) != 0 && deliverableIrq() >= 0; }

    std::uint8_t irr() const { return irr_; }
    std::uint8_t isr() const { return isr_; }
    std::uint8_t imr() const { return imr_; }

    std::uint8_t readPort(std::uint16_t port) override;
    void writePort(std::uint16_t port, std::uint8_t value) override;

private:
    int deliverableIrq() const;
    std::optional<std::uint8_t> acknowledgeRequest();

    std::uint8_t irr_ = 0, isr_ = 0, imr_ = 0;
    std::uint8_t vectorBase_ = 0x08;
    bool readIsr_ = false;
    int initStep_ = 0;  // 0: operating; 2..4: expecting ICW2..ICW4
    bool expectIcw4_ = false;
    bool single_ = true;  // ICW1 bit 1: no cascade, so no ICW3
    PortClaim ports_;
};

}  // namespace pc
