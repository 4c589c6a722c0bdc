/*
 * Builds little-endian words, dwords and the interrupt vector table on top of read8 and write8.
 * Those mask the address of each byte separately, so a word at FFFFFh has its high byte at address
 * 0.
 */
#include "pc/memory.h"

namespace pc {

std::uint16_t Memory::read16(std::uint32_t a) const {
    return static_cast<std::uint16_t>(read8(a) | (read8(a + 1) << 8));
}

void Memory::write16(std::uint32_t a, std::uint16_t v) {
    write8(a, static_cast<std::uint8_t>(v));
    write8(a + 1, static_cast<std::uint8_t>(v >> 8));
}

std::uint32_t Memory::read32(std::uint32_t a) const { return read16(a) | (std::uint32_t{read16(a + 2)} << 16); }

void Memory::write32(std::uint32_t a, std::uint32_t v) {
    write16(a, static_cast<std::uint16_t>(v));
    write16(a + 2, static_cast<std::uint16_t>(v >> 16));
}

FarPtr Memory::vector(std::uint8_t n) const {
    // Four bytes per vector, offset word first: vector 21h has its offset at 84h and segment at
    // 86h.
    const std::uint32_t a = std::uint32_t{n} * 4;
    return FarPtr{read16(a), read16(a + 2)};
}

void Memory::setVector(std::uint8_t n, FarPtr p) {
    const std::uint32_t a = std::uint32_t{n} * 4;
    write16(a, p.offset);
    write16(a + 2, p.segment);
}

}  // namespace pc
