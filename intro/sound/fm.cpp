/*
 * Turns voices, notes and instrument records into register writes for the FM chip, all of them
 * sent through FmWrite. songMode in intro.sound.fm must be set first, since it decides whether
 * voices from 7 up are keyed like the others or struck through register BDh. rhythmBits carries
 * the drums now sounding from one call to the next. FmNoteOn returns the register values it worked
 * out, and the caller hands them back to FmNoteOff, as no pitch is kept here.
 */
#include "intro/sound/fm.h"

#include "intro/intro.h"
#include "pc/cpu.h"
#include "pc/machine.h"

namespace intro {
namespace {

constexpr std::uint8_t kKeyOn = 0x20;
constexpr std::uint8_t kRhythmRegister = 0xBD;
constexpr int kFirstPercussionChannel = 6;  // voice 7, the bass drum

// Where a voice's operator parameters stand in an InstrumentRecord.
constexpr std::size_t kModulatorParameters = 2;
constexpr std::size_t kCarrierParameters = 15;
constexpr std::size_t kModulatorWave = 28;
constexpr std::size_t kCarrierWave = 29;
constexpr std::size_t kVoiceNumberByte = 1;

// The order is that of the bytes in a record, because each name serves as an offset: the
// modulator's TL is byte 2 + 8 = 10.
enum Parameter : std::size_t { KSL, MULT, FB, AR, SL, EG, DR, RR, TL, AM, VIB, KSR, CON };

std::uint8_t Byte(unsigned value) { return static_cast<std::uint8_t>(value); }

// The five registers of one operator: 20h, 40h, 60h, 80h, E0h plus its offset.
void WriteOperator(Intro& intro, std::uint8_t offset, const InstrumentRecord& r, std::size_t parameters,
                   std::size_t wave) {
    const auto p = [&](Parameter field) -> unsigned { return r.bytes[parameters + field]; };
    // The fields are not masked, so each must fit its bits. VIB, EG and KSR of 1 with MULT 3 give
    // 40h + 20h + 10h + 3 = 73h.
    FmWrite(intro, Byte(0x20 + offset), Byte(p(AM) << 7 | p(VIB) << 6 | p(EG) << 5 | p(KSR) << 4 | p(MULT)));
    FmWrite(intro, Byte(0x40 + offset), Byte(p(KSL) << 6 | p(TL)));
    FmWrite(intro, Byte(0x60 + offset), Byte(p(AR) << 4 | p(DR)));
    FmWrite(intro, Byte(0x80 + offset), Byte(p(SL) << 4 | p(RR)));
    FmWrite(intro, Byte(0xE0 + offset), r.bytes[wave]);
}

struct Pitch {
    std::uint16_t fnumber = 0;
    std::uint8_t block = 0;
};

// Note 69 takes table entry 57, which is 241h, and block 69 / 12 - 1 = 4. Outside 12 to 107 the
// formula would leave the blocks 0 to 7, so the nearest one is used.
Pitch PitchOf(std::uint16_t note) {
    if (note >= 12 && note <= 107) return {FrequencyTable[note - 12], Byte(note / 12 - 1)};
    return {kOctaveFnumbers[note % 12], Byte(note < 12 ? 0 : 7)};
}

// Channel 6 gives bit 4 and channel 10 bit 0. A higher channel would make the shift count
// negative.
std::uint8_t RhythmBit(int channel) { return Byte(1u << (10 - channel)); }

bool IsVoice(unsigned voice) { return voice >= 1 && voice <= kSongVoices; }

}  // namespace

void FmWrite(Intro& intro, std::uint8_t reg, std::uint8_t value) {
    pc::Machine& machine = intro.machine;
    machine.out8(kFmAddressPort, reg);
    // The chip needs time to take in the address before the data arrives, and more time after the
    // data.
    machine.cpu().busyWait(32);
    machine.out8(kFmDataPort, value);
    machine.cpu().busyWait(64);
}

void FmSetInstrument(Intro& intro, std::int16_t voice, const InstrumentRecord& instrument) {
    const FmState& fm = intro.sound.fm;
    if (voice <= 0) return;
    if (fm.songMode != kRhythmMode && voice > 9) return;
    const std::uint8_t number = instrument.bytes[kVoiceNumberByte];
    // Melodic mode ignores the record's number byte. In rhythm mode 7 and up means a one-operator
    // drum, whatever voice it is set on.
    const bool twoOperators = fm.songMode == kMelodicMode || number < kFirstPercussionNumber;
    const auto channel = static_cast<std::size_t>(voice - 1);

    std::uint8_t modulatorOffset = 0;
    if (twoOperators) {
        // Rhythm voices 10 and 11 have no channel for two operators.
        if (channel >= VoiceOperatorTable.size()) return;
        const unsigned feedback = instrument.bytes[kModulatorParameters + FB];
        // CON is stored the other way round from the chip's connection bit: 0 in the record sets
        // it.
        const unsigned additive = instrument.bytes[kModulatorParameters + CON] == 0 ? 1 : 0;
        FmWrite(intro, static_cast<std::uint8_t>(0xC0 + channel), Byte(feedback << 1 | additive));
        const VoiceOperators ops = VoiceOperatorTable[channel];
        WriteOperator(intro, ops.carrier, instrument, kCarrierParameters, kCarrierWave);
        modulatorOffset = ops.modulator;
    } else {
        // Cannot wrap below 0, because this branch is reached only with a number of 7 or more.
        const std::size_t percussion = number - kFirstPercussionNumber;
        if (percussion >= PercussionOperatorTable.size()) return;  // no such percussion instrument
        modulatorOffset = PercussionOperatorTable[percussion];
    }
    WriteOperator(intro, modulatorOffset, instrument, kModulatorParameters, kModulatorWave);
}

NoteRegisters FmNoteOn(Intro& intro, std::uint8_t voice, std::uint16_t note) {
    FmState& fm = intro.sound.fm;
    if (!IsVoice(voice)) return {};
    // The snare drum, top cymbal and hi-hat sound at the pitch of channels 7
    // and 8: their notes compute none.
    Pitch pitch{note, 0};
    // For the voices left out, the raw note stays in fnumber. It is split into the returned bytes
    // but not written to the chip.
    if (fm.songMode == kMelodicMode || voice <= 7 || voice == 9) pitch = PitchOf(note);
    const int channel = voice - 1;
    const std::uint8_t fnumLow = Byte(pitch.fnumber & 0xFF);
    const std::uint8_t blockByte = Byte((pitch.fnumber >> 8 & 3) | pitch.block << 2);

    if (fm.songMode == kRhythmMode && channel >= kFirstPercussionChannel) {
        if (channel == 6 || channel == 8) {
            FmWrite(intro, Byte(0xA0 + channel), fnumLow);
            FmWrite(intro, Byte(0xB0 + channel), blockByte);
        }
        // Keeps the bits of the other drums, so that striking one does not cut off another.
        fm.rhythmBits = Byte(fm.rhythmBits | RhythmBit(channel));
        // 20h is added to the written value but not stored, while FmNoteOff writes rhythmBits as
        // it stands. The bit must already be in rhythmBits to outlast a note-off.
        FmWrite(intro, kRhythmRegister, Byte(fm.rhythmBits | 0x20));
        return {blockByte, fnumLow};
    }
    const std::uint8_t keyed = Byte(blockByte | kKeyOn);
    FmWrite(intro, Byte(0xA0 + channel), fnumLow);
    FmWrite(intro, Byte(0xB0 + channel), keyed);
    return {keyed, fnumLow};
}

void FmNoteOff(Intro& intro, std::uint8_t voice, NoteRegisters note) {
    FmState& fm = intro.sound.fm;
    if (!IsVoice(voice)) return;
    const int channel = voice - 1;
    const bool pitched = fm.songMode == kMelodicMode || channel < 6 || channel == 6 || channel == 8;
    if (channel <= 8 && pitched) {
        // Clears just the key bit and keeps block and F-number, so the note dies away at its own
        // pitch.
        FmWrite(intro, Byte(0xB0 + channel), Byte(note.blockByte & 0xDF));
        FmWrite(intro, Byte(0xA0 + channel), note.fnumLow);
    }
    if (fm.songMode == kRhythmMode && channel >= kFirstPercussionChannel) {
        fm.rhythmBits = Byte(fm.rhythmBits & ~RhythmBit(channel));
        FmWrite(intro, kRhythmRegister, fm.rhythmBits);
    }
}

void FmAllNotesOff(Intro& intro, NoteRegisters note) {
    const int last = intro.sound.fm.songMode == kMelodicMode ? 9 : kSongVoices;
    for (int voice = 1; voice <= last; ++voice) FmNoteOff(intro, Byte(voice), note);
}

void FmReset(Intro& intro) {
    // The sweep zeroes BDh as well; in rhythm mode the note-offs that follow write the stored
    // rhythmBits back to it.
    for (unsigned reg = 0x01; reg <= 0xF5; ++reg) FmWrite(intro, Byte(reg), 0);
    FmAllNotesOff(intro, NoteRegisters{});
}

}  // namespace intro
