// What the intro's built-in song keeps: its header, the voices' lengths and
// event counts, its instrument changes, its range of notes and its size, which
// fills the 14,896-byte song area up to 14,893 bytes.
#pragma once

#include "tools/sound/score.h"

#include <cstdint>
#include <vector>

namespace sound_tools {

inline constexpr std::size_t kSongAreaSize = 14896;
inline constexpr std::size_t kBuiltinSongSize = 14893;

// Throws CompileError (with the line at fault where there is one) unless the
// score is the built-in song.
void CheckBuiltinSong(const Score& score);

// The checked song image; throws CompileError unless it is 14,893 bytes long.
std::vector<std::uint8_t> BuildBuiltinSongImage(const Score& score);

}  // namespace sound_tools
