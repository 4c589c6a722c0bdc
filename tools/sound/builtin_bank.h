// The layout that the intro's built-in bank keeps: the bank image sits in an
// 8,096-byte area that the intro scans by index bytes, and the song names seven
// of its instruments, whose records and indices are fixed.
#pragma once

#include "tools/sound/bnk_image.h"
#include "tools/sound/instrument_list.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sound_tools {

inline constexpr std::size_t kBuiltinBankImageSize = 8096;
inline constexpr int kBuiltinBankEntries = 192;
inline constexpr int kBuiltinBankInUse = 176;

struct FixedInstrument {
    std::string_view name;
    int index;
    InstrumentRecord record;
};

// The instruments of the built-in song.
extern const std::array<FixedInstrument, 7> kSongInstruments;

// Throws CompileError (with the line at fault where there is one) unless the
// list is the built-in bank: 192 entries, 176 in use, names from "ABASS1" to
// "XYLO3" with "ABASS1" at index 0, data records not in name order, the song's
// instruments at their indices with their records.
void CheckBuiltinBank(const InstrumentList& list);

// The checked bank image padded with zeros to the 8,096-byte area; throws
// CompileError when the intro's name scan would not take all 192 entries.
std::vector<std::uint8_t> BuildBuiltinBankImage(const InstrumentList& list);

}  // namespace sound_tools
