/*
 * Fills the bank, song and voice areas of a new SoundState from the built-in data; longer data is
 * cut to its area, shorter data leaves zeros after it.
 */
#include "intro/sound/sound_state.h"

#include <algorithm>

#include "intro/data/sound/sound_data.h"

namespace intro {
namespace {

template <std::size_t N>
void Load(std::array<std::uint8_t, N>& area, std::span<const std::uint8_t> bytes) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), area.begin());
}

}  // namespace

SoundState::SoundState() {
    Load(bank.bankImage, data::BuiltinBankBytes);
    Load(song.songImage, data::SongImageBytes);
    Load(voice.voiceSample, data::VoiceSampleBytes);
}

}  // namespace intro
