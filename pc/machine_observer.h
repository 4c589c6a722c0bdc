// What a program does to the machine, as it happens: port accesses, BIOS,
// DOS and runtime service calls with the registers they take, hardware
// interrupts delivered, interrupt vectors set and video modes set. The host
// attaches observers (a trace, a test) with Machine::attachObserver; the
// machine and its services call them, and know nothing of what they do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "pc/port_bus.h"
#include "pc/types.h"

namespace pc {

// One register (or register pair) a service call takes.
struct CallRegister {
    enum class Width : std::uint8_t { Byte, Word, Far };
    std::string_view name;    // "al", "bx", "ds:dx"
    std::uint32_t value = 0;  // a far pointer as segment << 16 | offset
    Width width = Width::Byte;
};

struct ServiceCall {
    static constexpr std::size_t kMaxRegisters = 4;

    std::string_view service;   // "int 10", "int 16", "int 21", "crt"
    std::string_view function;  // "ah=00", "ax=1012", "write"
    std::array<CallRegister, kMaxRegisters> registers{};
    std::size_t registerCount = 0;
    std::string_view text{};  // a name or text the call takes (a file name, console output)

    ServiceCall(std::string_view serviceName, std::string_view functionName,
                std::initializer_list<CallRegister> taken = {}, std::string_view textTaken = {})
        : service(serviceName), function(functionName), text(textTaken) {
        for (const CallRegister& r : taken) {
            if (registerCount < kMaxRegisters) registers[registerCount++] = r;
        }
    }
};

constexpr CallRegister Byte(std::string_view name, std::uint8_t value) {
    return {name, value, CallRegister::Width::Byte};
}
constexpr CallRegister Word(std::string_view name, std::uint16_t value) {
    return {name, value, CallRegister::Width::Word};
}
constexpr CallRegister Far(std::string_view name, FarPtr value) {
    return {name, (std::uint32_t{value.segment} << 16) | value.offset, CallRegister::Width::Far};
}

class MachineObserver {
public:
    virtual ~MachineObserver() = default;
    virtual void onPortAccess(const PortAccess& /*access*/) {}
    // The access or call just reported was repeated `times` more times by a
    // polling loop that the machine skipped ahead through.
    virtual void onPollsRepeated(std::uint64_t /*times*/) {}
    virtual void onServiceCall(Nanoseconds /*time*/, const ServiceCall& /*call*/) {}
    // The PIC delivered `irq`; its handler at `vector` runs now.
    virtual void onHardwareInterrupt(Nanoseconds /*time*/, std::uint8_t /*irq*/, std::uint8_t /*vector*/) {}
    virtual void onVectorSet(Nanoseconds /*time*/, std::uint8_t /*vector*/, FarPtr /*handler*/) {}
    virtual void onVideoModeSet(Nanoseconds /*time*/, std::uint8_t /*mode*/) {}
};

}  // namespace pc
