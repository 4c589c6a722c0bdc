// The FM chip layer: the only code that touches the YM3812. Voices are
// numbered from 1 as the song numbers them; voice v drives channel v - 1.
// In rhythm mode voices 7 to 11 are the bass drum, snare drum, tom-tom, top
// cymbal and hi-hat. The chip is never read.
#pragma once

#include <array>
#include <cstdint>

#include "intro/sound/sound_state.h"

namespace intro {

struct Intro;

constexpr std::uint16_t kFmAddressPort = 0x388;
constexpr std::uint16_t kFmDataPort = 0x389;

struct VoiceOperators {
    std::uint8_t modulator = 0;
    std::uint8_t carrier = 0;
};

// Operator offsets of the two-operator voices 1 to 9.
constexpr std::array<VoiceOperators, 9> VoiceOperatorTable{{
    {0x00, 0x03},
    {0x01, 0x04},
    {0x02, 0x05},
    {0x08, 0x0B},
    {0x09, 0x0C},
    {0x0A, 0x0D},
    {0x10, 0x13},
    {0x11, 0x14},
    {0x12, 0x15},
}};

// The one operator of a percussion instrument, by its voice-number byte
// 7 (snare drum), 8 (tom-tom), 9 (top cymbal), 10 (hi-hat).
constexpr std::uint8_t kFirstPercussionNumber = 7;
constexpr std::array<std::uint8_t, 4> PercussionOperatorTable{0x14, 0x12, 0x15, 0x11};

// F-numbers by note - 12: one octave's values, eleven times over.
constexpr std::array<std::uint16_t, 12> kOctaveFnumbers{0x157, 0x16B, 0x181, 0x198, 0x1B1, 0x1C9,
                                                        0x1E5, 0x201, 0x221, 0x241, 0x263, 0x287};
constexpr std::array<std::uint16_t, 132> MakeFrequencyTable() {
    std::array<std::uint16_t, 132> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = kOctaveFnumbers[i % 12];
    return table;
}
constexpr std::array<std::uint16_t, 132> FrequencyTable = MakeFrequencyTable();

void FmWrite(Intro& intro, std::uint8_t reg, std::uint8_t value);
void FmSetInstrument(Intro& intro, std::int16_t voice, const InstrumentRecord& instrument);
// Notes 12 to 107 are blocks 0 to 7. A note below 12 plays in block 0, one
// above 107 in block 7, each at its own semitone.
NoteRegisters FmNoteOn(Intro& intro, std::uint8_t voice, std::uint16_t note);
void FmNoteOff(Intro& intro, std::uint8_t voice, NoteRegisters note);
void FmAllNotesOff(Intro& intro, NoteRegisters note);
void FmReset(Intro& intro);

}  // namespace intro
