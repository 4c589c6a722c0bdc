// standard.bnk as the intro takes it: its bytes over the front of the bank
// image, then the bank parsed, the song started over it and played on, each
// timbre change looking its instrument up by name.
#include "fuzz/intro_sound_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::RunSongOver(fuzz::Image::Bank, data, size, 100);
    return 0;
}
