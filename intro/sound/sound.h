// The intro's sound operations called by the main sequence, in the order of first use.
#pragma once

namespace intro {

struct Intro;

void VoiceInit(Intro& intro);
void LoadBank(Intro& intro);
void ParseBank(Intro& intro);
void ParseSong(Intro& intro);
void StartMusic(Intro& intro);
void SaveTickVector(Intro& intro);
void InstallTickHandler(Intro& intro);
void RestoreTickVector(Intro& intro);
void PlayVoice(Intro& intro);
void VoiceTerminate(Intro& intro);
void ResetSong(Intro& intro);

}  // namespace intro
