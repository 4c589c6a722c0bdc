// The intro's sound state on a powered-on machine without sound cards, made once per fuzzing
// process and reset for each input, with a song that runs for `steps` song
// ticks from fresh images: the built-in bank and song, with `bytes` copied
// over the front of one of them as LoadBank copies standard.bnk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "intro/intro.h"
#include "intro/sound/bank.h"
#include "intro/sound/music.h"
#include "intro/sound/song.h"
#include "pc/machine.h"

namespace fuzz {

enum class Image { Bank, Song };

inline void RunSongOver(Image image, const std::uint8_t* bytes, std::size_t size, int steps) {
    // No cards: the register writes go nowhere, so the time goes to the parsing.
    static pc::Machine* machine = [] {
        pc::MachineProfile profile = pc::DefaultProfile();
        profile.hasAdlib = false;
        profile.hasSoundBlaster = false;
        auto* m = new pc::Machine(profile);
        m->powerOn();
        return m;
    }();
    const auto intro = std::make_unique<intro::Intro>(*machine);
    const auto over = [&](auto& target) { std::copy_n(bytes, std::min(size, target.size()), target.begin()); };
    if (image == Image::Bank) {
        over(intro->sound.bank.bankImage);
    } else {
        over(intro->sound.song.songImage);
    }
    intro::ParseBank(*intro);
    intro::ParseSong(*intro);
    intro::StartMusic(*intro);
    intro->sequence.sequencer.songRunning = 1;
    for (int step = 0; step < steps; ++step) intro::SongStep(*intro);
}

}  // namespace fuzz
