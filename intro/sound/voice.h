// The digitized voice, played through the voice driver linked into the
// intro. voiceStatus is nonzero while the sample plays.
#pragma once

namespace intro {

struct Intro;

void VoiceInit(Intro& intro);
void PlayVoice(Intro& intro);
void VoiceTerminate(Intro& intro);

}  // namespace intro
