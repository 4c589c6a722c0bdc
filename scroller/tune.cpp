/*
 * Plays the tune event by event, driven by the timer tick. TuneInit supplies the event count at
 * which NextEvent wraps round. TickHandler counts ticks in the shared TuneState, silences the
 * speaker once the tone's share of the event is over and calls NextEvent when the event ends.
 * NextEvent decodes the next four bytes and sets the tick limits that the handler compares
 * against, starting either a rest or a tone.
 */
#include "scroller/tune.h"

#include <algorithm>
#include <array>

#include "pc/machine.h"
#include "scroller/scroller.h"

namespace scroller {
namespace {

constexpr std::uint16_t kPitControl = 0x43;
constexpr std::uint16_t kPitChannel2 = 0x42;
constexpr std::uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3, binary
constexpr std::uint16_t kSystemPort = 0x61;
constexpr std::uint8_t kSpeakerBits = 0x03;  // timer 2 gate, speaker data
constexpr std::uint32_t kPitDivisorHz = 1193180;

constexpr std::size_t kEventCountOffset = 20;
constexpr std::size_t kFirstEventOffset = 36;
constexpr std::size_t kEventBytes = 4;
constexpr std::uint16_t kDurationPerTick = 48;
// Compared after 1 has been subtracted from the note: notes 1-12 become 0-11, 13-15 become 12-14
// and 0 becomes 255, so a single >= test catches every rest.
constexpr std::uint8_t kFirstRestSemitone = 12;

// Hz of the note C of octaves 0-8.
constexpr std::array<std::uint16_t, 9> kOctaveBase{33, 65, 131, 262, 523, 1047, 2093, 4186, 8372};
// floor(10000 x 2^(k / 12)).
constexpr std::array<std::uint16_t, 12> kSemitoneRatio{10000, 10594, 11224, 11892, 12599, 13348,
                                                       14142, 14983, 15874, 16817, 17817, 18877};
// Tenths of the event during which the tone sounds: 10 - index.
constexpr std::array<std::uint16_t, 11> kArticulationTable{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

// Low byte first: 60h, 00h reads as 96. The caller must keep offset + 1 inside the tune block.
std::uint16_t Word(const Scroller& scroller, std::size_t offset) {
    return static_cast<std::uint16_t>(scroller.content.tune[offset] | (scroller.content.tune[offset + 1] << 8));
}

void StartRest(Scroller& scroller) {
    TuneState& tune = scroller.tune;
    tune.tickCounter = 0;
    tune.toneOff = tune.stepEnd = tune.stepLength;
    SpeakerOff(scroller.machine);
}

}  // namespace

// The last event that the limit admits ends at 36 + 4 x 2491 = 10,000, the end of the block, so
// NextEvent's reads stay inside it.
void TuneInit(Scroller& scroller) {
    // A count beyond what the block holds plays the events it holds.
    scroller.tune.eventCount = std::min(Word(scroller, kEventCountOffset), kMaxTuneEvents);
}

void TickHandler(pc::Machine& machine, void* context) {
    Scroller& scroller = *static_cast<Scroller*>(context);
    TuneState& tune = scroller.tune;
    // Returns before counting, so a muted tune keeps its place and resumes in the same event.
    if (tune.soundOn == 0) {
        SpeakerOff(machine);
        return;
    }
    ++tune.tickCounter;
    // With toneOff 2 and stepEnd 4, the tone stops on the second tick and the next event starts on
    // the fourth. When both are equal, one tick does both.
    if (tune.tickCounter < tune.toneOff) return;
    SpeakerOff(machine);
    if (tune.tickCounter < tune.stepEnd) return;
    NextEvent(scroller);
}

void NextEvent(Scroller& scroller) {
    TuneState& tune = scroller.tune;
    // An empty tune has no event to move to (the wrap below would never
    // end): the speaker stays silent.
    if (tune.eventCount == 0) {
        SpeakerOff(scroller.machine);
        return;
    }
    std::uint16_t position = tune.tunePosition;
    do {
        // Passing the last event yields the marker kBeforeFirstEvent, and the loop then steps once
        // more from it, so the marker is never stored as the position of an event.
        position = static_cast<std::uint16_t>(position + 1);
        if (position >= tune.eventCount) position = kBeforeFirstEvent;
    } while (position == kBeforeFirstEvent);
    tune.tunePosition = position;

    const std::size_t at = kFirstEventOffset + kEventBytes * position;
    const std::uint8_t octave = scroller.content.tune[at];
    const std::uint8_t noteByte = scroller.content.tune[at + 1];
    tune.noteOctave = octave;
    tune.noteSemitone = static_cast<std::uint8_t>((noteByte >> 4) - 1);  // note 0 gives 255
    tune.noteArticulation = static_cast<std::uint8_t>(noteByte & 0x0F);
    // Whole ticks, rounded down: 96 gives 2. Anything below 48 gives 0, and such an event still
    // lasts until the next tick.
    tune.stepLength = static_cast<std::uint16_t>(Word(scroller, at + 2) / kDurationPerTick);

    // Octaves above 8 and articulations above 10 lie outside the format:
    // such an event is a rest.
    if (tune.noteSemitone >= kFirstRestSemitone || tune.noteOctave >= kOctaveBase.size() ||
        tune.noteArticulation >= kArticulationTable.size()) {
        StartRest(scroller);
        return;
    }
    // The divisor is loaded before the speaker opens, so the new event doesn't start at the old
    // pitch.
    SetTone(scroller.machine, NoteFrequency(tune.noteOctave, tune.noteSemitone));
    SpeakerOn(scroller.machine);
    tune.tickCounter = 0;
    // A length of 10 with articulation 3 gives 10 x 7 / 10 = 7 ticks of tone, then 3 of silence.
    tune.toneOff =
        static_cast<std::uint16_t>(std::uint32_t{tune.stepLength} * kArticulationTable[tune.noteArticulation] / 10);
    tune.stepEnd = tune.stepLength;
}

// Octave 3, semitone 9: 262 x 16817 / 10000 = 440 Hz. The product needs 32 bits, and both indexes
// must already be in range, as NextEvent has checked.
std::uint16_t NoteFrequency(std::uint8_t octave, std::uint8_t semitone) {
    return static_cast<std::uint16_t>(std::uint32_t{kOctaveBase[octave]} * kSemitoneRatio[semitone] / 10000);
}

// 440 Hz gives 2711 = 0A97h, sent as 97h, then 0Ah. Below 19 Hz the divisor would no longer fit in
// 16 bits; the lowest table note, 33 Hz, gives 36156.
void SetTone(pc::Machine& machine, std::uint16_t hertz) {
    const auto divisor = static_cast<std::uint16_t>(kPitDivisorHz / hertz);
    machine.out8(kPitControl, kChannel2SquareWave);
    machine.out8(kPitChannel2, static_cast<std::uint8_t>(divisor & 0xFF));
    machine.out8(kPitChannel2, static_cast<std::uint8_t>(divisor >> 8));
}

void SpeakerOn(pc::Machine& machine) {
    machine.out8(kSystemPort, static_cast<std::uint8_t>(machine.in8(kSystemPort) | kSpeakerBits));
}

void SpeakerOff(pc::Machine& machine) {
    machine.out8(kSystemPort, static_cast<std::uint8_t>(machine.in8(kSystemPort) & ~kSpeakerBits));
}

}  // namespace scroller
