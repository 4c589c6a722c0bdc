// Music playback from the BIOS timer tick: one song step on every second
// tick (INT 1Ch, about 18.2 Hz) while the main sequence's songRunning is 1;
// the song rewinds when every voice has come to its end.
#pragma once

namespace pc {
class Machine;
}

namespace intro {

struct Intro;

void StartMusic(Intro& intro);
void SaveTickVector(Intro& intro);
void InstallTickHandler(Intro& intro);
void RestoreTickVector(Intro& intro);
// The INT 1Ch handler; `context` is the Intro. It does not chain.
void MusicTick(pc::Machine& machine, void* context);
void SongStep(Intro& intro);
void ResetSong(Intro& intro);

}  // namespace intro
