// The intro's built-in sound data: the instrument bank (BNK), the song (ROL)
// and the spoken greeting (Creative Voice File), compiled from the sources in
// this directory at build time.
#pragma once

#include <cstdint>
#include <span>

namespace intro::data {

extern const std::span<const std::uint8_t> BuiltinBankBytes;  // 8,096 bytes
extern const std::span<const std::uint8_t> SongImageBytes;    // 14,893 bytes
extern const std::span<const std::uint8_t> VoiceSampleBytes;  // 16,819 bytes

}  // namespace intro::data
