#include "intro/sound/bank.h"

#include <algorithm>
#include <cstring>

#include "intro/intro.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace intro {
namespace {

constexpr std::uint8_t kReadWrite = 2;
constexpr std::uint8_t kFromStart = 0;
constexpr std::uint8_t kFromEnd = 2;
constexpr std::size_t kNameListStart = 28;
constexpr std::size_t kNameRecordSize = 12;
constexpr std::size_t kNameInRecord = 3;

void UpperCase(BankName& name) {
    for (std::uint8_t& c : name) {
        if (c >= 0x61 && c <= 0x7A) c = static_cast<std::uint8_t>(c - 0x20);
    }
}

// Position by position: a difference fails, an equal NUL or the ninth
// position matches; bytes after a NUL are not looked at.
bool SameName(const BankName& a, const BankName& b) {
    for (std::size_t i = 0; i < kBankNameLength; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

}  // namespace

void LoadBank(Intro& intro) {
    pc::Dos& dos = intro.machine.dos();
    const pc::DosResult opened = dos.open(kBankFileName, kReadWrite);
    if (!opened.ok()) return;
    const std::uint16_t handle = opened.ax;
    const pc::DosResult end = dos.seek(handle, kFromEnd, 0);
    dos.seek(handle, kFromStart, 0);
    // A file longer than the image fills the image and no more.
    const std::uint32_t size = end.ok() ? end.position() : 0;
    const auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(size, kBankImageSize));
    dos.read(handle, intro.sound.bank.bankImage.data(), count);
    dos.close(handle);
}

void ParseBank(Intro& intro) {
    BankState& bank = intro.sound.bank;
    const std::span<const std::uint8_t> image = bank.bankImage;
    std::size_t cursor = kNameListStart;
    bank.instrumentCount = 0;
    // The name scan ends at the first 0 index byte after the first entry,
    // and at the end of the image or of the name table.
    while (cursor + kNameRecordSize <= image.size() && bank.instrumentCount < kBankNameRoom) {
        const std::uint8_t index = image[cursor];
        if (bank.instrumentCount > 0 && index == 0) break;
        BankNameEntry& entry = bank.bankNameTable[bank.instrumentCount];
        entry.index = index;
        std::memcpy(entry.name.data(), &image[cursor + kNameInRecord], kBankNameLength);
        ++bank.instrumentCount;
        cursor += kNameRecordSize;
    }
    // The data section is taken to start where the scan stopped; only whole
    // records inside the image are copied.
    const std::size_t fit = (image.size() - cursor) / kInstrumentRecordSize;
    const std::size_t records = std::min({std::size_t{bank.instrumentCount}, fit, kInstrumentRoom});
    for (std::size_t k = 0; k < records; ++k) {
        std::memcpy(bank.instrumentTable[k].bytes.data(), &image[cursor + k * kInstrumentRecordSize],
                    kInstrumentRecordSize);
    }
    bank.instrumentRecords = static_cast<std::uint16_t>(records);
}

std::optional<InstrumentRef> FindInstrument(Intro& intro, BankName& name) {
    BankState& bank = intro.sound.bank;
    for (std::size_t i = 0; i < bank.instrumentCount; ++i) {
        BankNameEntry& entry = bank.bankNameTable[i];
        UpperCase(name);
        UpperCase(entry.name);
        if (!SameName(name, entry.name)) continue;
        if (entry.index >= bank.instrumentRecords) return std::nullopt;
        return InstrumentRef{entry.index};
    }
    return std::nullopt;
}

}  // namespace intro
