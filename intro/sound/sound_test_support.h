// Test fixtures of the intro's sound: a machine with an intro on it, a log of
// FM register writes, and builders of BNK bank and ROL song images.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "intro/intro.h"
#include "intro/sound/sound_state.h"
#include "pc/machine.h"
#include "pc/port_bus.h"

namespace intro::testing {

struct RegisterWrite {
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    friend bool operator==(const RegisterWrite&, const RegisterWrite&) = default;
};
using RegisterWrites = std::vector<RegisterWrite>;
std::string Describe(const RegisterWrites& writes);

// Every (register, value) pair the program sends to 388h/389h, with its time.
class FmLog final : public pc::PortObserver {
public:
    void onPortAccess(const pc::PortAccess& access) override;
    RegisterWrites take();  // the writes so far; the log starts afresh
    const RegisterWrites& writes() const { return writes_; }
    const std::vector<pc::Nanoseconds>& times() const { return times_; }
    std::size_t count() const { return writes_.size(); }

private:
    std::uint8_t latch_ = 0;
    RegisterWrites writes_;
    std::vector<pc::Nanoseconds> times_;
};

// A powered-on machine with an intro loaded, its FM writes logged.
struct SoundFixture {
    explicit SoundFixture(const pc::MachineProfile& profile = pc::DefaultProfile());
    ~SoundFixture();

    pc::Machine machine;
    std::unique_ptr<Intro> intro;
    FmLog fm;
    pc::Attachment fmAttached;
};

struct BankEntry {
    BankEntry(std::string n, std::uint16_t i, std::uint8_t use = 1) : name(std::move(n)), index(i), inUse(use) {}
    std::string name;
    std::uint16_t index = 0;
    std::uint8_t inUse = 1;
};

// A BNK image: header, the name list, then `records` 30-byte records.
std::vector<std::uint8_t> BuildBank(const std::vector<BankEntry>& entries,
                                    const std::vector<InstrumentRecord>& records);
// A bank of `count` entries "INS0", "INS1", ... whose record k has byte 2
// (the modulator's KSL) = k % 4 and byte 10 (its TL) = k % 64.
std::vector<std::uint8_t> NumberedBank(std::size_t count);
InstrumentRecord Record(std::initializer_list<std::uint8_t> bytes);

struct SongNote {
    std::uint16_t note = 0;
    std::uint16_t duration = 0;
};
struct SongTimbre {
    std::uint16_t tick = 0;
    std::string name;
};
struct SongVoice {
    SongVoice() = default;
    SongVoice(std::uint16_t total, std::vector<SongNote> n, std::vector<SongTimbre> t = {})
        : totalTicks(total), notes(std::move(n)), timbres(std::move(t)) {}

    std::uint16_t totalTicks = 0;
    std::vector<SongNote> notes;
    std::vector<SongTimbre> timbres;
    std::uint16_t volumeEvents = 0;
    std::uint16_t pitchEvents = 0;
};

// A ROL image: the header with the mode byte, `tempoEvents` tempo events,
// then the 11 voices (missing ones empty). Not padded.
std::vector<std::uint8_t> BuildSong(std::uint8_t mode, std::vector<SongVoice> voices, std::uint16_t tempoEvents = 1);

// Loads images into the intro's areas (the rest of each area cleared).
void LoadBankImage(Intro& intro, const std::vector<std::uint8_t>& bank);
void LoadSongImage(Intro& intro, const std::vector<std::uint8_t>& song);

}  // namespace intro::testing
