// Records of the intro's sound: FM layer, bank, song, playback, voice.
#pragma once

#include <cstdint>

namespace intro {

struct SoundState {
    // Written by the voice driver from its interrupt: nonzero while a sample plays.
    volatile std::uint16_t voiceStatus = 0;
};

}  // namespace intro
