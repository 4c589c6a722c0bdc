/*
 * Runs short scripts of port writes and expected reads against the DAC inside a whole machine, so
 * the machine's port calls are exercised too. The steps of a script depend on each other, because
 * an access to the data port moves a counter. The scripts sit in a table and a single test walks
 * through them.
 */
#include "pc/vga_dac.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

struct PortOp {
    enum class Kind { Out, In } kind;
    std::uint16_t port;
    std::uint8_t value;  // written, or expected
};
constexpr PortOp Out(std::uint16_t port, std::uint8_t value) { return {PortOp::Kind::Out, port, value}; }
constexpr PortOp In(std::uint16_t port, std::uint8_t expected) { return {PortOp::Kind::In, port, expected}; }

// The name appears in failure messages, and ops run in order. In the write wrap case entry 255
// takes 7, 8, 9 and entry 0 takes 10, 11, 12, after which the write index reads 1.
struct DacCase {
    std::string name;
    std::vector<PortOp> ops;
};

// Each case runs on a machine whose DAC was cleared to black after power-on.
const std::vector<DacCase> kDacCases{
    {"one entry written and read back",
     {Out(0x3C8, 5), Out(0x3C9, 1), Out(0x3C9, 2), Out(0x3C9, 3), Out(0x3C7, 5), In(0x3C9, 1), In(0x3C9, 2),
      In(0x3C9, 3)}},
    {"write index moves to the next entry after blue",
     {Out(0x3C8, 10), Out(0x3C9, 1), Out(0x3C9, 2), Out(0x3C9, 3), Out(0x3C9, 4), Out(0x3C9, 5), Out(0x3C9, 6),
      In(0x3C8, 12), Out(0x3C7, 11), In(0x3C9, 4), In(0x3C9, 5), In(0x3C9, 6)}},
    {"write index wraps from 255 to 0",
     {Out(0x3C8, 255), Out(0x3C9, 7), Out(0x3C9, 8), Out(0x3C9, 9), Out(0x3C9, 10), Out(0x3C9, 11), Out(0x3C9, 12),
      In(0x3C8, 1), Out(0x3C7, 0), In(0x3C9, 10), In(0x3C9, 11), In(0x3C9, 12)}},
    {"read index wraps from 255 to 0",
     {Out(0x3C8, 0), Out(0x3C9, 21), Out(0x3C9, 22), Out(0x3C9, 23), Out(0x3C8, 255), Out(0x3C9, 31), Out(0x3C9, 32),
      Out(0x3C9, 33), Out(0x3C7, 255), In(0x3C9, 31), In(0x3C9, 32), In(0x3C9, 33), In(0x3C9, 21), In(0x3C9, 22),
      In(0x3C9, 23)}},
    {"values keep their low 6 bits",
     {Out(0x3C8, 3), Out(0x3C9, 0xFF), Out(0x3C9, 0x40), Out(0x3C9, 0x7F), Out(0x3C7, 3), In(0x3C9, 63), In(0x3C9, 0),
      In(0x3C9, 63)}},
    {"an entry changes only when its blue is written",
     {Out(0x3C8, 9), Out(0x3C9, 40), Out(0x3C9, 41), Out(0x3C7, 9), In(0x3C9, 0), In(0x3C9, 0), In(0x3C9, 0)}},
    {"setting the write index restarts at red",
     {Out(0x3C8, 7), Out(0x3C9, 50), Out(0x3C9, 51), Out(0x3C8, 7), Out(0x3C9, 1), Out(0x3C9, 2), Out(0x3C9, 3),
      Out(0x3C7, 7), In(0x3C9, 1), In(0x3C9, 2), In(0x3C9, 3)}},
    {"setting the read index restarts at red",
     {Out(0x3C8, 4), Out(0x3C9, 11), Out(0x3C9, 12), Out(0x3C9, 13), Out(0x3C7, 4), In(0x3C9, 11), Out(0x3C7, 4),
      In(0x3C9, 11), In(0x3C9, 12)}},
    {"DAC state: 00h in write mode, 03h in read mode",
     {Out(0x3C8, 0), In(0x3C7, 0x00), Out(0x3C7, 0), In(0x3C7, 0x03), Out(0x3C8, 0), In(0x3C7, 0x00)}},
    {"reads do not disturb the write index", {Out(0x3C8, 20), Out(0x3C7, 0), In(0x3C9, 0), In(0x3C8, 20)}},
    {"PEL mask reads back", {Out(0x3C6, 0x0F), In(0x3C6, 0x0F)}},
};

TEST(VgaDac, CountersAndIndexes) {
    for (const DacCase& c : kDacCases) {
        // A new machine for each case keeps index and component counters from carrying over.
        Machine m;
        m.powerOn();
        m.out8(0x3C8, 0);
        // 768 writes are 256 entries of three components, so the write index wraps back to 0 at
        // red. The case of the unfinished entry relies on this black table: it expects 0, 0, 0
        // after only red and green were sent.
        for (int i = 0; i < 768; ++i) m.out8(0x3C9, 0);
        for (std::size_t i = 0; i < c.ops.size(); ++i) {
            const PortOp& op = c.ops[i];
            if (op.kind == PortOp::Kind::Out) {
                m.out8(op.port, op.value);
            } else {
                // A read of 3C9h moves the read position, so the port must be read exactly once
                // per step.
                EXPECT_EQ(m.in8(op.port), op.value)
                    << c.name << ", step " << i << " (in " << std::hex << op.port << "h)";
            }
        }
    }
}

}  // namespace
}  // namespace pc
