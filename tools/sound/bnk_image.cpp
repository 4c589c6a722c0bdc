/*
 * Turns an instrument list into the bytes of a bank and measures how far a scan of its name
 * records runs. BuildBankImage derives both section offsets from the entry count, places data
 * records by index, then writes the name records in sorted order with the unused indices after
 * them. The index stored in a name record is the only link between the two sections. ScanNameList
 * works on a finished image and looks at index low bytes alone, ignoring the header's counts and
 * the in-use flags.
 */
#include "tools/sound/bnk_image.h"

#include <algorithm>
#include <string>

#include "lib/bytes/little_endian.h"

namespace sound_tools {
namespace {

// Writes 13 bytes in file order, which is why the array must not be rearranged. The wave is left
// out because both waves stand at the end of the record.
void PutOperator(InstrumentRecord& record, std::size_t at, const OperatorParams& op) {
    const std::array<std::uint8_t, 13> bytes{op.ksl, op.mult, op.fb, op.ar,  op.sl,  op.eg, op.dr,
                                             op.rr,  op.tl,   op.am, op.vib, op.ksr, op.con};
    std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

InstrumentRecord EncodeInstrumentRecord(const Instrument& instrument) {
    InstrumentRecord record{};
    record[0] = instrument.percussive;
    record[1] = instrument.voice;
    // The parts fill the record exactly: 2 + 13 = 15, 15 + 13 = 28, and two wave bytes make 30.
    PutOperator(record, 2, instrument.mod);
    PutOperator(record, 15, instrument.car);
    record[28] = instrument.mod.wave;
    record[29] = instrument.car.wave;
    return record;
}

// Relies on indices that are distinct and within 0 to entries - 1, and on names of at most 8
// characters.
std::vector<std::uint8_t> BuildBankImage(const InstrumentList& list) {
    const auto entries = static_cast<std::size_t>(list.entries);
    const std::size_t namesAt = kBankHeaderSize;
    const std::size_t dataAt = namesAt + kNameRecordSize * entries;
    // The zero fill supplies the reserved header bytes, the ends of names and the free records.
    // Five entries put the data at 28 + 60 = 88.
    std::vector<std::uint8_t> image(dataAt + kInstrumentRecordSize * entries, 0);

    image[0] = 1;
    image[1] = 0;
    const std::string signature = "ADLIB-";
    std::copy(signature.begin(), signature.end(), image.begin() + 2);
    xp::StoreLe16(&image[8], static_cast<unsigned>(list.instruments.size()));
    xp::StoreLe16(&image[10], static_cast<unsigned>(entries));
    xp::StoreLe32(&image[12], static_cast<std::uint32_t>(namesAt));
    xp::StoreLe32(&image[16], static_cast<std::uint32_t>(dataAt));

    std::vector<const Instrument*> byName;
    std::vector<bool> used(entries, false);
    for (const Instrument& instrument : list.instruments) {
        byName.push_back(&instrument);
        used[static_cast<std::size_t>(instrument.index)] = true;
        const InstrumentRecord record = EncodeInstrumentRecord(instrument);
        std::copy(record.begin(), record.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(dataAt + kInstrumentRecordSize * instrument.index));
    }
    // Sorts pointers, so the caller's list keeps its order.
    std::sort(byName.begin(), byName.end(), [](const Instrument* a, const Instrument* b) { return a->name < b->name; });

    std::size_t slot = 0;
    for (const Instrument* instrument : byName) {
        const std::size_t at = namesAt + kNameRecordSize * slot++;
        xp::StoreLe16(&image[at], static_cast<unsigned>(instrument->index));
        image[at + 2] = 1;
        std::copy(instrument->name.begin(), instrument->name.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(at + 3));
    }
    // slot runs on from the used names. With indices 0, 1 and 2 taken out of five, the last two
    // records get 3 and 4.
    for (std::size_t index = 0; index < entries; ++index) {
        if (used[index]) continue;
        xp::StoreLe16(&image[namesAt + kNameRecordSize * slot++],
                      static_cast<unsigned>(index));  // free: flag 0, no name
    }
    return image;
}

std::size_t ScanNameList(std::span<const std::uint8_t> image) {
    std::size_t taken = 0;
    for (std::size_t at = kBankHeaderSize; at < image.size(); at += kNameRecordSize) {
        // The first record may have index 0. Since the data follows a whole number of name
        // records, the scan can also stop on the first data byte.
        if (taken > 0 && image[at] == 0) break;
        ++taken;
    }
    return taken;
}

}  // namespace sound_tools
