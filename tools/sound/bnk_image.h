// BNK 1.0 instrument bank images (little-endian):
//
//   offset  size  field
//   0       1     major version 1
//   1       1     minor version 0
//   2       6     "ADLIB-"
//   8       2     entries in use
//   10      2     entries
//   12      4     offset of the name list (28)
//   16      4     offset of the data records (28 + 12 x entries)
//   20      8     reserved, 0
//   28      12 x  name records: 16-bit data index, in-use flag, 9-byte name
//   ...     30 x  data records (InstrumentRecord): percussive flag, voice,
//                 modulator ksl mult fb ar sl eg dr rr tl am vib ksr con,
//                 carrier the same, modulator wave, carrier wave
//
// Names of the instruments in use come first, sorted; the free entries follow
// with empty names. Data records stand in index order.
#pragma once

#include "tools/sound/instrument_list.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sound_tools {

inline constexpr std::size_t kBankHeaderSize = 28;
inline constexpr std::size_t kNameRecordSize = 12;
inline constexpr std::size_t kInstrumentRecordSize = 30;

using InstrumentRecord = std::array<std::uint8_t, kInstrumentRecordSize>;

InstrumentRecord EncodeInstrumentRecord(const Instrument& instrument);

// The bank file of a list: header, name list, data records, nothing after.
std::vector<std::uint8_t> BuildBankImage(const InstrumentList& list);

// The intro's view of a bank: name records are taken from offset 28 until a
// record after the first has an index low byte of 0; the data records start
// there. Returns how many records that scan takes (the image must hold them).
std::size_t ScanNameList(std::span<const std::uint8_t> image);

}  // namespace sound_tools
