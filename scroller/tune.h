// The PC-speaker tune: a one-voice list of notes and rests measured in timer
// ticks, played by a handler on the user timer tick (INT 1Ch) through timer
// channel 2 and the speaker bits of port 61h.
//
// Tune: 36-byte header (event count at offset 20), then 4-byte events:
//   octave (0-8), note << 4 | articulation (note 1-12 a semitone above C,
//   0 or 13-15 a rest; articulation 0-10), duration in 1/48 ticks (word).
#pragma once

#include <cstdint>

namespace pc {
class Machine;
}

namespace scroller {

struct Scroller;

constexpr std::uint8_t kTickVector = 0x1C;
constexpr std::uint16_t kMaxTuneEvents = 2491;  // what the 10,000-byte block holds

// eventCount from the tune's header.
void TuneInit(Scroller& scroller);
// The INT 1Ch handler (its context is the Scroller).
void TickHandler(pc::Machine& machine, void* context);
// Advances to the next event and starts its tone or rest.
void NextEvent(Scroller& scroller);
// The frequency in Hz of a semitone (0-11) of an octave (0-8).
std::uint16_t NoteFrequency(std::uint8_t octave, std::uint8_t semitone);
// Timer channel 2, square wave of `hertz` (at least 19): divisor 1193180 / hertz.
void SetTone(pc::Machine& machine, std::uint16_t hertz);
// Port 61h bits 0 (timer 2 gate) and 1 (speaker data), other bits unchanged.
void SpeakerOn(pc::Machine& machine);
void SpeakerOff(pc::Machine& machine);

}  // namespace scroller
