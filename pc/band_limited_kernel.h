// The sound devices' constant tables, computed once, when the project is
// built (pc/kernels/), and compiled in: a machine starts without computing
// them, nor copying them.
//
// The band-limited step's table (pc/band_limited_step.h): for each of
// kStepPhases + 1 sub-frame positions of a step, its rise over each of the
// kStepTaps frames after it.
#pragma once

#include <array>
#include <cstddef>

namespace pc {

inline constexpr int kStepTaps = 32;
inline constexpr int kStepPhases = 128;
using StepKernel = std::array<std::array<float, kStepTaps>, kStepPhases + 1>;

// Computes the table: for the build's generator, and for the test that
// checks what the build compiled in.
StepKernel ComputeStepKernel();

// What the build computed.
extern const StepKernel BuiltStepKernel;

// The Sound Blaster's resampling kernel (pc/sound_blaster.h): a windowed sinc
// of kVoiceTaps taps at kVoicePhases + 1 positions between two input samples.
inline constexpr std::size_t kVoiceHalfTaps = 16;
inline constexpr std::size_t kVoiceTaps = 2 * kVoiceHalfTaps;
inline constexpr std::size_t kVoicePhases = 512;
using VoiceKernel = std::array<std::array<float, kVoiceTaps>, kVoicePhases + 1>;
VoiceKernel ComputeVoiceKernel();
extern const VoiceKernel BuiltVoiceKernel;

}  // namespace pc
