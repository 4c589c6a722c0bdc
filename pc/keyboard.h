// Keyboard and the keyboard side of the 8042 controller: scan code set 1.
//
//  port  dir  register
//  60h   R    output buffer: the last scan code; reading it lets the next one in
//  60h   W    keyboard commands (not used by the programs; ignored)
//  64h   R    status: bit 0 output buffer full, bit 2 system flag, bit 4 not inhibited
//  64h   W    controller commands (ignored)
//
// A key press sends its make code, a release the break code (make | 80h);
// the grey keys send E0h first. Every code loaded into the output buffer
// raises IRQ 1, and it stays readable at 60h (a handler and the BIOS handler
// it chains to read the same byte) until the next one is loaded, which
// happens 1 ms after the previous one was read: the time the next byte
// takes on the keyboard's serial line. The keyboard holds up to 16 codes.
//
// Typematic: the key pressed last repeats its make code after 500 ms, 10.9
// times a second, until it is released.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/machine_part.h"
#include "pc/port_bus.h"
#include "pc/scheduler.h"
#include "pc/types.h"

namespace pc {

class Machine;

struct KeyCode {
    std::uint8_t make = 0;
    bool extended = false;  // sent with the E0h prefix
};

class Keyboard final : public MachinePart, public PortDevice {
public:
    static constexpr Nanoseconds kByteTransferNs = 1'000'000;
    static constexpr Nanoseconds kTypematicDelayNs = 500'000'000;
    static constexpr std::size_t kQueueCapacity = 16;

    explicit Keyboard(Machine& machine);
    void powerOn() override;

    // Host side, at the current virtual time. Pressing a key that is held
    // already does nothing (its repeats come from the typematic).
    void pressKey(std::uint8_t makeCode, bool extended = false);
    void releaseKey(std::uint8_t makeCode, bool extended = false);
    // Make code of a scripted key name (esc, space, enter, a-z, 0-9, and
    // the other keys of the main block, f1-f12, the arrows and grey keys).
    static std::optional<std::uint8_t> MakeCodeForName(std::string_view name);
    // The same with the E0h prefix flag, for the arrows and grey keys.
    static std::optional<KeyCode> KeyCodeForName(std::string_view name);
    // Every name KeyCodeForName knows, in the keyboard's order.
    static std::vector<std::string_view> KeyNames();

    bool outputBufferFull() const { return outputFull_; }
    std::size_t queuedCodes() const { return queueCount_; }

    std::uint8_t readPort(std::uint16_t port) override;
    void writePort(std::uint16_t port, std::uint8_t value) override;
    Nanoseconds stableUntil(std::uint16_t port, std::uint8_t mask, Nanoseconds now) override;

private:
    class LoadEvent final : public TimedEvent {
    public:
        explicit LoadEvent(Keyboard& keyboard) : keyboard_(keyboard) {}
        void fire(Nanoseconds) override { keyboard_.loadNext(); }

    private:
        Keyboard& keyboard_;
    };
    class RepeatEvent final : public TimedEvent {
    public:
        explicit RepeatEvent(Keyboard& keyboard) : keyboard_(keyboard) {}
        void fire(Nanoseconds) override { keyboard_.repeat(); }

    private:
        Keyboard& keyboard_;
    };

    void send(std::uint8_t code, bool extended);
    void enqueue(std::uint8_t code);
    void scheduleLoad();
    void loadNext();
    void repeat();
    static std::size_t HeldIndex(std::uint8_t makeCode, bool extended);

    Machine& machine_;
    LoadEvent loadEvent_{*this};
    RepeatEvent repeatEvent_{*this};

    std::array<std::uint8_t, kQueueCapacity> queue_{};
    std::size_t queueHead_ = 0;
    std::size_t queueCount_ = 0;
    std::uint8_t output_ = 0;
    bool outputFull_ = false;
    Nanoseconds nextLoadAllowed_ = 0;  // 1 ms after the last read of 60h

    std::bitset<256> held_{};
    KeyCode repeating_{};
    bool repeatActive_ = false;
    Nanoseconds repeatStart_ = 0;  // when the first repeat was due
    std::int64_t repeatsSent_ = 0;
    PortClaim ports_;
};

}  // namespace pc
