// Fades through the palette: IntroPalette darkened by a level, uploaded to
// the DAC at the start of a vertical retrace.
#pragma once

#include <cstdint>

namespace intro {

struct Intro;

// Sets cpuIs286: an 80286 or later pushes SP as it was before the push.
void CheckProcessor(Intro& intro);

// Writes `count` colours (red, green, blue each) to the DAC from index
// `first`, starting at the beginning of a vertical retrace, with interrupts
// disabled from before the wait to the last byte.
void UploadDac(Intro& intro, const std::uint8_t* source, std::uint8_t first, std::uint16_t count);

// fadeLevel += fadeStep (not below 0); uploads IntroPalette less fadeLevel.
void FadeStep(Intro& intro);
// Black to IntroPalette, in steps of 2; a waiting key jumps to the end.
void FadeIn(Intro& intro);
// IntroPalette to black, in steps of 2; a waiting key jumps to the end.
void FadeOut(Intro& intro);

}  // namespace intro
