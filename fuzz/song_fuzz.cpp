// The song walk over any song image: parsed, started and played.
#include "fuzz/intro_sound_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RunSongOver(fuzz::Image::Song, data, size, 100);
    return 0;
}
