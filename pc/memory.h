// Real-mode memory: the first megabyte. Conventional RAM, the interrupt
// vector table at 0000:0000, the BIOS data area at 0040:0000 and the ROM area
// above C000:0000 are plain bytes here; the video window A000:0000-B000:FFFF
// belongs to the VGA, which Machine routes it to.
#pragma once

#include <cstdint>
#include <span>

#include "pc/types.h"
#include "pc/zeroed_array.h"

namespace pc {

// BIOS data area offsets (segment 0040h).
namespace bda {
constexpr std::uint16_t kEquipment = 0x10;
constexpr std::uint16_t kKeyboardFlags = 0x17;
constexpr std::uint16_t kKeyboardFlags2 = 0x18;
constexpr std::uint16_t kKeyboardHead = 0x1A;
constexpr std::uint16_t kKeyboardTail = 0x1C;
constexpr std::uint16_t kKeyboardBuffer = 0x1E;  // 16 words, up to 0x3D
constexpr std::uint16_t kVideoMode = 0x49;
constexpr std::uint16_t kScreenColumns = 0x4A;
constexpr std::uint16_t kCursorPositions = 0x50;  // 8 pages x (column, row)
constexpr std::uint16_t kCursorShape = 0x60;
constexpr std::uint16_t kActivePage = 0x62;
constexpr std::uint16_t kCrtcBase = 0x63;
constexpr std::uint16_t kTickCount = 0x6C;  // dword
constexpr std::uint16_t kMidnightFlag = 0x70;
constexpr std::uint16_t kKeyboardBufferStart = 0x80;
constexpr std::uint16_t kKeyboardBufferEnd = 0x82;
constexpr std::uint16_t kScreenRowsMinus1 = 0x84;
constexpr std::uint16_t kCharHeight = 0x85;
}  // namespace bda

constexpr std::uint32_t kMemorySize = 0x100000;
constexpr std::uint32_t kVideoWindowStart = 0xA0000;
constexpr std::uint32_t kVideoWindowEnd = 0xC0000;  // exclusive
constexpr std::uint16_t kBdaSegment = 0x0040;

inline bool InVideoWindow(std::uint32_t linear) { return linear >= kVideoWindowStart && linear < kVideoWindowEnd; }

class Memory {
public:
    std::uint8_t read8(std::uint32_t linear) const { return bytes_[linear & (kMemorySize - 1)]; }
    void write8(std::uint32_t linear, std::uint8_t v) { bytes_[linear & (kMemorySize - 1)] = v; }
    std::uint16_t read16(std::uint32_t linear) const;
    void write16(std::uint32_t linear, std::uint16_t v);
    std::uint32_t read32(std::uint32_t linear) const;
    void write32(std::uint32_t linear, std::uint32_t v);

    // BIOS data area helpers.
    std::uint8_t bda8(std::uint16_t offset) const { return read8(kBdaSegment * 16u + offset); }
    std::uint16_t bda16(std::uint16_t offset) const { return read16(kBdaSegment * 16u + offset); }
    std::uint32_t bda32(std::uint16_t offset) const { return read32(kBdaSegment * 16u + offset); }
    void setBda8(std::uint16_t offset, std::uint8_t v) { write8(kBdaSegment * 16u + offset, v); }
    void setBda16(std::uint16_t offset, std::uint16_t v) { write16(kBdaSegment * 16u + offset, v); }
    void setBda32(std::uint16_t offset, std::uint32_t v) { write32(kBdaSegment * 16u + offset, v); }

    // Interrupt vector table.
    FarPtr vector(std::uint8_t n) const;
    void setVector(std::uint8_t n, FarPtr p);

    std::span<std::uint8_t> raw() { return bytes_.span(); }
    std::span<const std::uint8_t> raw() const { return bytes_.span(); }

private:
    ZeroedArray<std::uint8_t, kMemorySize> bytes_;
};

}  // namespace pc
