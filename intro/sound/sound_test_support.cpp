/*
 * Builds bank and song images byte by byte, copies them into an intro's sound areas, and logs the
 * FM register writes that the machine reports. A fixture powers the machine on before it creates
 * the intro, and attaches the log last, so writes made before that are not in it. Both builders go
 * through the same two helpers for words and fixed-width names, so a field's position depends on
 * what was appended before it.
 */
#include "intro/sound/sound_test_support.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "intro/sound/fm.h"

namespace intro::testing {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A name longer than the field is cut and a shorter one padded with zeros. A name that fills the
// field gets no terminating zero.
void PutName(std::vector<std::uint8_t>& out, const std::string& name, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

}  // namespace

std::string Describe(const RegisterWrites& writes) {
    std::string text;
    // Each item is six characters and a terminator, such as "BD:20 "; the last one keeps its
    // trailing space.
    char item[16];
    for (const RegisterWrite& w : writes) {
        std::snprintf(item, sizeof item, "%02X:%02X ", w.reg, w.value);
        text += item;
    }
    return text;
}

// An address write only selects a register; the data write that follows makes the log entry.
// Several data writes after one address write are all logged under that register. writes_ and
// times_ grow together, so equal indexes belong to the same write.
void FmLog::onPortAccess(const pc::PortAccess& access) {
    if (access.kind != pc::PortAccessKind::Out) return;
    if (access.port == kFmAddressPort) latch_ = access.value;
    if (access.port == kFmDataPort) {
        writes_.push_back({latch_, access.value});
        times_.push_back(access.time);
    }
}

RegisterWrites FmLog::take() {
    RegisterWrites taken = std::move(writes_);
    // A moved-from vector has no guaranteed contents, so it is cleared explicitly. latch_
    // survives, as the register selected before the call still applies to the next data write.
    writes_.clear();
    times_.clear();
    return taken;
}

SoundFixture::SoundFixture(const pc::MachineProfile& profile) : machine(profile) {
    machine.powerOn();
    intro = std::make_unique<Intro>(machine);
    fmAttached = machine.attachPortObserver(fm);
}

SoundFixture::~SoundFixture() = default;

std::vector<std::uint8_t> BuildBank(const std::vector<BankEntry>& entries,
                                    const std::vector<InstrumentRecord>& records) {
    std::vector<std::uint8_t> bank{1, 0, 'A', 'D', 'L', 'I', 'B', '-'};
    Put16(bank, static_cast<std::uint16_t>(entries.size()));
    Put16(bank, static_cast<std::uint16_t>(entries.size()));
    // Name records take 12 bytes (index 2, in-use 1, name 9) and start at 28, so with two entries
    // the data starts at 28 + 24 = 52.
    const auto dataStart = static_cast<std::uint32_t>(28 + 12 * entries.size());
    for (std::uint32_t v : {28u, dataStart}) {
        Put16(bank, static_cast<std::uint16_t>(v));
        Put16(bank, static_cast<std::uint16_t>(v >> 16));
    }
    bank.resize(28, 0);
    for (const BankEntry& e : entries) {
        Put16(bank, e.index);
        bank.push_back(e.inUse);
        PutName(bank, e.name, kBankNameLength);
    }
    for (const InstrumentRecord& r : records) bank.insert(bank.end(), r.bytes.begin(), r.bytes.end());
    return bank;
}

std::vector<std::uint8_t> NumberedBank(std::size_t count) {
    std::vector<BankEntry> entries;
    std::vector<InstrumentRecord> records;
    for (std::size_t k = 0; k < count; ++k) {
        entries.push_back({"INS" + std::to_string(k), static_cast<std::uint16_t>(k)});
        InstrumentRecord r;
        // Record 70, for example, gets 70 % 4 = 2 and 70 % 64 = 6. The pair repeats every 64
        // records.
        r.bytes[2] = static_cast<std::uint8_t>(k % 4);
        r.bytes[10] = static_cast<std::uint8_t>(k % 64);
        records.push_back(r);
    }
    return BuildBank(entries, records);
}

InstrumentRecord Record(std::initializer_list<std::uint8_t> bytes) {
    if (bytes.size() != kInstrumentRecordSize) throw std::invalid_argument("an instrument record has 30 bytes");
    InstrumentRecord r;
    std::copy(bytes.begin(), bytes.end(), r.bytes.begin());
    return r;
}

std::vector<std::uint8_t> BuildSong(std::uint8_t mode, std::vector<SongVoice> voices, std::uint16_t tempoEvents) {
    std::vector<std::uint8_t> song;
    Put16(song, 0);
    Put16(song, 4);
    PutName(song, "\\roll\\default", 40);
    Put16(song, 4);  // ticks per beat
    Put16(song, 2);  // beats per measure
    // The fields so far take 48 bytes; zeros fill up to the mode byte at 53, and then up to the
    // tempo track at 182.
    song.resize(53, 0);
    song.push_back(mode);
    song.resize(182, 0);
    PutName(song, "Tempo", 15);
    song.insert(song.end(), {0x00, 0x00, 0xF0, 0x42});  // 120.0
    Put16(song, tempoEvents);
    for (std::uint16_t i = 0; i < tempoEvents; ++i) song.insert(song.end(), {0, 0, 0, 0, 0x80, 0x3F});
    // Missing voices become empty ones, and voices beyond the eleventh are dropped.
    voices.resize(kSongVoices);
    for (const SongVoice& v : voices) {
        PutName(song, "Voix", 15);
        // No note count is written, and totalTicks goes in as given, without a check against the
        // sum of the durations.
        Put16(song, v.totalTicks);
        for (const SongNote& n : v.notes) {
            Put16(song, n.note);
            Put16(song, n.duration);
        }
        PutName(song, "Timbre", 15);
        Put16(song, static_cast<std::uint16_t>(v.timbres.size()));
        for (const SongTimbre& t : v.timbres) {
            Put16(song, t.tick);
            PutName(song, t.name, kBankNameLength);
            // This zero ends even a nine-character name. With the tick and the last word, the
            // event comes to 2 + 9 + 1 + 2 = 14 bytes, kTimbreEventSize.
            song.push_back(0);
            Put16(song, 0);
        }
        PutName(song, "Volume", 15);
        Put16(song, v.volumeEvents);
        song.resize(song.size() + 6u * v.volumeEvents, 0);
        PutName(song, "Pitch", 15);
        Put16(song, v.pitchEvents);
        song.resize(song.size() + 6u * v.pitchEvents, 0);
    }
    return song;
}

void LoadBankImage(Intro& intro, const std::vector<std::uint8_t>& bank) {
    auto& image = intro.sound.bank.bankImage;
    image.fill(0);
    // A bank longer than the area is cut to fit, whereas a song that is too long throws.
    std::copy_n(bank.begin(), std::min(bank.size(), image.size()), image.begin());
}

void LoadSongImage(Intro& intro, const std::vector<std::uint8_t>& song) {
    auto& image = intro.sound.song.songImage;
    if (song.size() > image.size()) throw std::invalid_argument("song image too big");
    image.fill(0);
    std::copy(song.begin(), song.end(), image.begin());
}

}  // namespace intro::testing
