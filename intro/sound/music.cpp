/*
 * Plays the parsed song from the timer interrupt. StartMusic prepares the chip and the tracks once
 * bank and song are parsed, and InstallTickHandler hooks MusicTick, which drives SongStep.
 * SongStep reads each voice's timbre and note events from the song image, passes them to the FM
 * layer and calls ResetSong when no voice has a note running. SaveTickVector must come before
 * InstallTickHandler, or RestoreTickVector would put the music handler back.
 */
#include "intro/sound/music.h"

#include "intro/intro.h"
#include "intro/sound/fm.h"
#include "intro/sound/song.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace intro {
namespace {

constexpr std::uint8_t kUserTickVector = 0x1C;
constexpr std::uint8_t kRhythmEnable = 0x20;
constexpr std::size_t kTimbreNameOffset = 2;

// Words are little-endian; callers must keep at + 1 inside the image.
std::uint16_t ImageWord(const SongState& song, std::size_t at) {
    return static_cast<std::uint16_t>(song.songImage[at] | (song.songImage[at + 1] << 8));
}

int SteppedVoices(const Intro& intro) { return intro.sound.fm.songMode == kMelodicMode ? 9 : kSongVoices; }

}  // namespace

// rhythmBits must be set before FmReset, which zeroes BDh and then restores it from there through
// the percussion note-offs. The fixed pitches come last because the reset clears those channels.
void StartMusic(Intro& intro) {
    if (intro.sound.fm.songMode == kRhythmMode) {
        FmWrite(intro, 0xBD, kRhythmEnable);
        intro.sound.fm.rhythmBits = kRhythmEnable;
    }
    ResolveTimbres(intro);
    FmReset(intro);
    ResetSong(intro);
    // Fixed pitches of channels 7 and 8, keyed off: the snare drum and hi-hat
    // sound at channel 7's (F-number 201h, block 2), the top cymbal at
    // channel 8's (157h, block 2).
    FmWrite(intro, 0xA7, 0x01);
    FmWrite(intro, 0xB7, 0x0A);
    FmWrite(intro, 0xA8, 0x57);
    FmWrite(intro, 0xB8, 0x09);
}

void SaveTickVector(Intro& intro) {
    intro.sound.playback.savedTickVector = intro.machine.dos().getVector(kUserTickVector);
}

// The handler keeps the Intro's address, so the Intro must outlive the hook.
void InstallTickHandler(Intro& intro) {
    pc::Machine& machine = intro.machine;
    machine.dos().setVector(kUserTickVector, machine.cpu().defineCode(MusicTick, &intro));
}

void RestoreTickVector(Intro& intro) {
    intro.machine.dos().setVector(kUserTickVector, intro.sound.playback.savedTickVector);
}

void MusicTick(pc::Machine& machine, void* context) {
    machine.cpu().cli();
    Intro& intro = *static_cast<Intro*>(context);
    if (intro.sequence.sequencer.songRunning == 1) SongStep(intro);
    // IRET brings back the flags, and with them the interrupt flag.
}

// A normal step leaves tickDivider at 1, so one tick is skipped. A rewind leaves it at -1 and the
// next tick steps at once: 818 song ticks repeat every 818 * 2 + 1 = 1637 timer ticks.
void SongStep(Intro& intro) {
    PlaybackState& play = intro.sound.playback;
    SongState& song = intro.sound.song;
    if (play.tickDivider > 0) {
        --play.tickDivider;
        return;
    }
    play.tickDivider = 2;
    play.songFinished = 1;
    const int voices = SteppedVoices(intro);
    for (int v = 1; v <= voices; ++v) {
        VoicePlayState& r = song.voices[static_cast<std::size_t>(v - 1)];
        const auto voice = static_cast<std::uint8_t>(v);

        // At most one timbre event per voice and step.
        if (r.timbreDone < r.timbreCount && ImageWord(song, r.timbreNext) == play.songTick) {
            // An event whose name the bank did not know changes nothing.
            const InstrumentRef ref = ImageWord(song, r.timbreNext + kTimbreNameOffset);
            if (song.timbreResolved.test(r.timbreNext) && ref < intro.sound.bank.instrumentRecords) {
                FmSetInstrument(intro, static_cast<std::int16_t>(v), intro.sound.bank.instrumentTable[ref]);
            }
            // Moves on even past an unknown name; ticks are compared for equality, so a stuck
            // event would block the later ones.
            r.timbreNext = static_cast<std::uint16_t>(r.timbreNext + kTimbreEventSize);
            ++r.timbreDone;
        }

        const bool trackLeft = static_cast<std::int16_t>(r.noteTicksDone) < static_cast<std::int16_t>(r.totalTicks);
        // noteTicksDone already counts the whole current note. Past 32767 it turns negative and
        // trackLeft stays true, so noteEnd is what bounds the reads.
        if (trackLeft && r.noteTicksLeft <= 0 && r.noteNext + kNoteEventSize <= r.noteEnd) {
            const std::uint16_t note = ImageWord(song, r.noteNext);
            const std::uint16_t duration = ImageWord(song, r.noteNext + 2);
            FmNoteOff(intro, voice, r.sounding);
            // Note 0 is a rest: the voice stays keyed off and sounding keeps the old pitch.
            if (note != 0) r.sounding = FmNoteOn(intro, voice, note);
            r.noteTicksLeft = static_cast<std::int16_t>(duration);
            r.noteTicksDone = static_cast<std::uint16_t>(r.noteTicksDone + duration);
            r.noteNext = static_cast<std::uint16_t>(r.noteNext + kNoteEventSize);
        }

        // A duration of 0 does not count as running, and the next note waits for the next step.
        if (r.noteTicksLeft != 0) {
            r.noteTicksLeft = static_cast<std::int16_t>(r.noteTicksLeft - 1);
            play.songFinished = 0;
        }
    }
    ++play.songTick;
    if (play.songFinished == 1) ResetSong(intro);
    --play.tickDivider;
}

void ResetSong(Intro& intro) {
    PlaybackState& play = intro.sound.playback;
    play.songFinished = 1;
    play.songTick = 0;
    play.tickDivider = 0;
    for (int v = 1; v <= kSongVoices; ++v) {
        VoicePlayState& r = intro.sound.song.voices[static_cast<std::size_t>(v - 1)];
        // Needs the old registers, so sounding is cleared only afterwards; a second reset then
        // writes zero pitches.
        FmNoteOff(intro, static_cast<std::uint8_t>(v), r.sounding);
        r.sounding = NoteRegisters{};
        r.noteNext = r.noteStart;
        r.noteTicksLeft = 0;
        r.noteTicksDone = 0;
        r.timbreNext = r.timbreStart;
        r.timbreDone = 0;
    }
}

}  // namespace intro
