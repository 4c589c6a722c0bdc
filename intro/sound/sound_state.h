// Records of the intro's sound: FM layer, bank, song, playback, voice.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "pc/types.h"
#include "pc/voice_driver.h"

namespace intro {

// `songMode` values.
constexpr std::uint8_t kRhythmMode = 0;
constexpr std::uint8_t kMelodicMode = 1;

constexpr int kSongVoices = 11;

// The two bytes of a voice's last note-on: what went (or would go) to
// registers B0h + channel and A0h + channel.
struct NoteRegisters {
    std::uint8_t blockByte = 0;
    std::uint8_t fnumLow = 0;
};

struct FmState {
    std::uint8_t songMode = kRhythmMode;
    std::uint8_t rhythmBits = 0;  // the layer's copy of register BDh
};

// --- instrument bank ---------------------------------------------------------

constexpr std::size_t kBankImageSize = 8096;
constexpr std::size_t kBankNameRoom = 500;
constexpr std::size_t kInstrumentRoom = 480;
constexpr std::size_t kBankNameLength = 9;
constexpr std::size_t kInstrumentRecordSize = 30;

using BankName = std::array<std::uint8_t, kBankNameLength>;

// The 30-byte BNK instrument record, bytes as in the file.
struct InstrumentRecord {
    std::array<std::uint8_t, kInstrumentRecordSize> bytes{};
};

struct BankNameEntry {
    std::uint8_t index = 0;  // low byte of the name record's index
    BankName name{};
};

// An instrument reference: a record number of `instrumentTable`.
using InstrumentRef = std::uint16_t;

struct BankState {
    std::array<std::uint8_t, kBankImageSize> bankImage{};
    std::array<BankNameEntry, kBankNameRoom> bankNameTable{};
    std::uint16_t instrumentCount = 0;
    // Records actually copied: at most instrumentCount, fewer when the data
    // section would run past the image.
    std::uint16_t instrumentRecords = 0;
    std::array<InstrumentRecord, kInstrumentRoom> instrumentTable{};
};

// --- song and playback -------------------------------------------------------

constexpr std::size_t kSongImageSize = 14896;
constexpr std::size_t kNoteEventSize = 4;
constexpr std::size_t kTimbreEventSize = 14;

// Positions are offsets into `songImage`.
struct VoicePlayState {
    std::uint16_t totalTicks = 0;
    std::int16_t noteTicksLeft = 0;
    NoteRegisters sounding;
    std::uint16_t timbreCount = 0;
    std::uint16_t timbreDone = 0;
    std::uint16_t noteStart = 0;
    std::uint16_t noteNext = 0;
    // Just past the last note event the parse walked over; playback reads no
    // note at or beyond it.
    std::uint16_t noteEnd = 0;
    std::uint16_t timbreStart = 0;
    std::uint16_t timbreNext = 0;
    std::uint16_t noteTicksDone = 0;
};

struct SongState {
    std::array<std::uint8_t, kSongImageSize> songImage{};
    std::array<VoicePlayState, kSongVoices> voices{};
    // Where the parse's walk ended (the image's size when it ran out).
    std::uint16_t parsedLength = 0;
    // Timbre events, by position, whose name field holds an instrument
    // reference; an event whose name was not found keeps its name.
    std::bitset<kSongImageSize> timbreResolved;
};

struct PlaybackState {
    std::uint16_t songTick = 0;
    std::int16_t tickDivider = 0;
    std::uint8_t songFinished = 0;
    pc::FarPtr savedTickVector{};
};

// --- voice ---------------------------------------------------------------------

constexpr std::size_t kVoiceSampleSize = 16832;
constexpr std::size_t kVoiceFirstBlock = 0x1A;

struct VoiceState {
    std::array<std::uint8_t, kVoiceSampleSize> voiceSample{};
    pc::VoiceDriver driver;
};

struct SoundState {
    // At load: the built-in bank, song and voice sample.
    SoundState();

    FmState fm;
    BankState bank;
    SongState song;
    PlaybackState playback;
    VoiceState voice;
    // Written by the voice driver from its interrupt: nonzero while a sample plays.
    volatile std::uint16_t voiceStatus = 0;
};

}  // namespace intro
