/*
 * Turns the intro's voice operations into numbered driver calls, with arguments passed in a
 * register record. VoiceInit gives the driver the address of voiceStatus, so it comes before
 * PlayVoice.
 */
#include "intro/sound/voice.h"

#include "intro/intro.h"
#include "pc/voice_driver.h"

namespace intro {
namespace {

void CallDriver(Intro& intro, pc::VoiceDriverRegisters& registers) {
    intro.sound.voice.driver.call(intro.machine, registers);
}

void CallDriver(Intro& intro, std::uint16_t function, std::uint16_t ax = 0) {
    pc::VoiceDriverRegisters registers;
    registers.bx = function;
    registers.ax = ax;
    CallDriver(intro, registers);
}

}  // namespace

void VoiceInit(Intro& intro) {
    CallDriver(intro, pc::VoiceDriver::kInitialise);
    pc::VoiceDriverRegisters status;
    status.bx = pc::VoiceDriver::kStatusWord;
    status.statusWord = &intro.sound.voiceStatus;
    CallDriver(intro, status);
    CallDriver(intro, pc::VoiceDriver::kSpeaker, 1);
}

void PlayVoice(Intro& intro) {
    // Ends a sample still playing, so a repeated call starts again from the first block.
    CallDriver(intro, pc::VoiceDriver::kStop);
    pc::VoiceDriverRegisters output;
    output.bx = pc::VoiceDriver::kOutput;
    // Skips the 26-byte file header; the driver gets a view of voiceSample, not a copy.
    output.block = std::span<const std::uint8_t>(intro.sound.voice.voiceSample).subspan(kVoiceFirstBlock);
    CallDriver(intro, output);
}

void VoiceTerminate(Intro& intro) { CallDriver(intro, pc::VoiceDriver::kTerminate); }

}  // namespace intro
