// Little-endian words in byte images: RIFF/WAV headers, DRO files, the
// instrument bank. The low 16 or 32 bits of the value are written.
#pragma once

#include <cstdint>
#include <vector>

namespace xp {

inline void StoreLe16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreLe32(std::uint8_t* at, std::uint32_t value) {
    StoreLe16(at, value & 0xFFFF);
    StoreLe16(at + 2, value >> 16);
}

inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    AppendLe16(out, value & 0xFFFF);
    AppendLe16(out, value >> 16);
}

}  // namespace xp
