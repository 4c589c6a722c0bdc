/*
 * Cuts time-ordered OPL register writes to a capture range: earlier writes are folded into each
 * register's last value and emitted at time 0, and the rest are shifted by the range's start.
 */
#include "host/capture/opl_slice.h"

#include <array>

namespace host {
namespace {

bool KeysNotes(unsigned reg) { return (reg >= 0xB0 && reg <= 0xB8) || reg == 0xBD; }

}  // namespace

std::vector<pc::OplWrite> SliceOplWrites(std::span<const pc::OplWrite> writes, CaptureRange range) {
    std::vector<pc::OplWrite> slice;
    std::size_t i = 0;
    if (range.from > 0) {
        std::array<std::uint8_t, 256> registers{};
        for (; i < writes.size() && writes[i].time < range.from; ++i) registers[writes[i].reg] = writes[i].value;
        for (const bool keys : {false, true}) {
            for (unsigned reg = 0; reg < registers.size(); ++reg) {
                // Key registers go in the second pass, so a held note starts with its other
                // registers set; zero registers are skipped.
                if (registers[reg] != 0 && KeysNotes(reg) == keys) {
                    slice.push_back({0, static_cast<std::uint8_t>(reg), registers[reg]});
                }
            }
        }
    }
    for (; i < writes.size() && writes[i].time < range.to; ++i) {
        slice.push_back({writes[i].time - range.from, writes[i].reg, writes[i].value});
    }
    return slice;
}

}  // namespace host
