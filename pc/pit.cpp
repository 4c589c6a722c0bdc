/*
 * Works out channel 0 from virtual time instead of stepping a counter. powerOn() and load() set a
 * start time, fire() raises IRQ 0 as a period ends and schedules the next, and currentCount()
 * turns the time within the period into a count. Channels 1 and 2 just hold what was programmed,
 * and a count loaded into channel 2 is passed on to the listeners.
 */
#include "pc/pit.h"

#include "pc/machine.h"
#include "pc/pic.h"

namespace pc {

Pit::Pit(Machine& machine) : machine_(machine), ports_(machine.ports().claimRange(0x40, 0x43, *this)) {
    machine.scheduler().add(*this);
}

// Taking out whole seconds first keeps the product small, since rest stays below kPitHz. One
// period at divisor 65536 gives 54,925,401 ns, with the fraction dropped.
Nanoseconds Pit::periodTime(std::uint64_t k, std::uint32_t divisor) {
    const std::uint64_t counts = k * divisor;
    const std::uint64_t whole = counts / kPitHz, rest = counts % kPitHz;
    return static_cast<Nanoseconds>(whole * kNanosecondsPerSecond + rest * kNanosecondsPerSecond / kPitHz);
}

void Pit::powerOn() {
    channels_[0] = Channel{};
    channels_[2] = Channel{};
    channel0Start_ = machine_.now();
    channel0Period_ = 0;
    due = channel0Start_ + periodTime(1, channels_[0].divisor);
}

void Pit::fire(Nanoseconds) {
    ++channel0Period_;
    ++ticks_;
    // Measured from channel0Start_ rather than from the last due time, so dropped fractions of a
    // nanosecond do not add up over many ticks.
    due = channel0Start_ + periodTime(channel0Period_ + 1, channels_[0].divisor);
    machine_.pic().raise(0);
}

void Pit::load(int channel, std::uint32_t divisor) {
    Channel& c = channels_[channel];
    c.divisor = divisor == 0 ? 65536 : divisor;
    if (channel == 0) {
        channel0Start_ = machine_.now();
        channel0Period_ = 0;
        due = channel0Start_ + periodTime(1, c.divisor);
    } else if (channel == 2) {
        listeners_.forEach([&](PitChannel2Listener& listener) { listener.onChannel2Programmed(c.mode, c.divisor); });
    }
}

std::uint16_t Pit::currentCount(int channel) const {
    if (channel != 0) return static_cast<std::uint16_t>(channels_[channel].divisor);
    const Nanoseconds since = machine_.now() - channel0Start_ - periodTime(channel0Period_, channels_[0].divisor);
    const auto elapsed = static_cast<std::uint64_t>(since) * kPitHz / kNanosecondsPerSecond;
    const std::uint64_t d = channels_[0].divisor;
    // At the start of a period this is the divisor itself, and 65536 wraps to 0 in 16 bits; 1 ms
    // later the count is 65536 - 1193 = 64343.
    return static_cast<std::uint16_t>(d - (elapsed % d));
}

std::uint8_t Pit::readPort(std::uint16_t port) {
    if (port == 0x43) return 0xFF;
    const int ch = port - 0x40;
    Channel& c = channels_[ch];
    const std::uint16_t value = c.latched ? c.latch : currentCount(ch);
    if (c.latchLowNext) {
        c.latchLowNext = false;
        return static_cast<std::uint8_t>(value);
    }
    c.latchLowNext = true;
    // Released only with the high byte, so both halves of a latched read come from the same count.
    c.latched = false;
    return static_cast<std::uint8_t>(value >> 8);
}

void Pit::writePort(std::uint16_t port, std::uint8_t value) {
    if (port == 0x43) {
        const int ch = value >> 6;
        if (ch == 3) return;  // read-back (8254), not used
        Channel& c = channels_[ch];
        const std::uint8_t access = (value >> 4) & 3;
        if (access == 0) {
            c.latch = currentCount(ch);
            c.latched = true;
            c.latchLowNext = true;
            return;
        }
        c.access = access;
        c.mode = (value >> 1) & 7;
        // Modes 6 and 7 are aliases of 2 and 3.
        if (c.mode > 5) c.mode &= 3;
        c.lowByteNext = true;
        return;
    }
    const int ch = port - 0x40;
    Channel& c = channels_[ch];
    switch (c.access) {
        case 1:
            load(ch, value);
            break;
        case 2:
            load(ch, std::uint32_t{value} << 8);
            break;
        default:
            // The count takes effect only with the second byte: A9h then 04h loads 1193.
            if (c.lowByteNext) {
                c.lowByte = value;
                c.lowByteNext = false;
            } else {
                c.lowByteNext = true;
                load(ch, c.lowByte | (std::uint32_t{value} << 8));
            }
    }
}

}  // namespace pc
