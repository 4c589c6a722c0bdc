#include "pc/opl_noise.h"

#include <cstdint>

namespace pc {
namespace {

thread_local OplNoise* tActiveNoise = nullptr;

}  // namespace

OplNoise::OplNoise(unsigned seed) : seed_(seed) { reseed(); }

void OplNoise::reseed() {
    data_ = random_data{};
    initstate_r(seed_, state_.data(), state_.size(), &data_);
}

int OplNoise::next() {
    std::int32_t value = 0;
    random_r(&data_, &value);
    return value;
}

OplNoise::Use::Use(OplNoise& noise) : previous_(tActiveNoise) { tActiveNoise = &noise; }

OplNoise::Use::~Use() { tActiveNoise = previous_; }

}  // namespace pc

// The C library's rand(), taken over for the whole program (the cores call
// it from libadplug): a chip's own numbers while its core runs on this
// thread, otherwise exactly what the C library's rand() gives, which is
// random() on the library's own state.
extern "C" int rand() noexcept {
    if (pc::tActiveNoise != nullptr) return pc::tActiveNoise->next();
    return static_cast<int>(random());
}
