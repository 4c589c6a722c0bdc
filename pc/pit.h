// 8253/8254 programmable interval timer, input clock 1,193,182 Hz.
//
//  port  register
//  40h   channel 0 counter (system tick, IRQ 0)
//  41h   channel 1 counter (DRAM refresh; accepted, not modelled)
//  42h   channel 2 counter (speaker tone)
//  43h   control word: bits 7-6 channel, 5-4 access (1 low, 2 high, 3 low then high,
//        0 latch), 3-1 mode, 0 BCD
//
// Channel 0 runs at the BIOS rate (divisor 0 = 65,536: about 18.2065 Hz)
// unless reprogrammed; each period raises IRQ 0. Channel 2's divisor and mode
// are reported to a listener (the speaker), which also owns the gate.
#pragma once

#include <cstdint>

#include "pc/attachment.h"
#include "pc/machine_part.h"
#include "pc/port_bus.h"
#include "pc/scheduler.h"

namespace pc {

class Machine;

constexpr std::uint32_t kPitHz = 1'193'182;

class PitChannel2Listener {
public:
    virtual ~PitChannel2Listener() = default;
    // Called after a new count has been loaded (mode and divisor, 0 = 65,536).
    virtual void onChannel2Programmed(std::uint8_t mode, std::uint32_t divisor) = 0;
};

class Pit final : public MachinePart, public PortDevice, private TimedEvent {
public:
    explicit Pit(Machine& machine);

    void powerOn() override;  // channel 0 at the BIOS rate, first tick one period from now
    [[nodiscard]] Attachment attachChannel2Listener(PitChannel2Listener& listener) {
        return listeners_.attach(listener);
    }

    std::uint32_t channel2Divisor() const { return channels_[2].divisor; }
    std::uint8_t channel2Mode() const { return channels_[2].mode; }
    std::uint64_t ticksSincePowerOn() const { return ticks_; }

    // Time of channel-0 period k after `start`, exact to the nanosecond.
    static Nanoseconds periodTime(std::uint64_t k, std::uint32_t divisor);

    std::uint8_t readPort(std::uint16_t port) override;
    void writePort(std::uint16_t port, std::uint8_t value) override;

private:
    struct Channel {
        std::uint8_t mode = 3;
        std::uint8_t access = 3;
        bool lowByteNext = true;
        std::uint8_t lowByte = 0;
        std::uint32_t divisor = 65536;
        bool latched = false;
        std::uint16_t latch = 0;
        bool latchLowNext = true;
    };
    void fire(Nanoseconds due) override;
    void load(int channel, std::uint32_t divisor);
    std::uint16_t currentCount(int channel) const;

    Machine& machine_;
    Attachments<PitChannel2Listener> listeners_;
    Channel channels_[3];
    Nanoseconds channel0Start_ = 0;
    std::uint64_t channel0Period_ = 0;  // periods since channel0Start_
    std::uint64_t ticks_ = 0;
    PortClaim ports_;
};

}  // namespace pc
