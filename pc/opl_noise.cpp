#include "pc/opl_noise.h"

#include <stdlib.h>  // random

#include <cstdint>

namespace pc {
namespace {

thread_local OplNoise* tActiveNoise = nullptr;

}  // namespace

OplNoise::OplNoise(unsigned seed) : seed_(seed) { reseed(); }

void OplNoise::reseed() {
    std::int32_t word = seed_ == 0 ? 1 : static_cast<std::int32_t>(seed_);
    state_[0] = static_cast<std::uint32_t>(word);
    for (std::size_t i = 1; i < kDegree; ++i) {
        // 16807 x word mod (2^31 - 1), without overflow (Schrage's method)
        const std::int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        state_[i] = static_cast<std::uint32_t>(word);
    }
    front_ = kSeparation;
    rear_ = 0;
    for (int i = 0; i < 10 * static_cast<int>(kDegree); ++i) next();
}

int OplNoise::next() {
    state_[front_] += state_[rear_];
    const auto value = static_cast<int>(state_[front_] >> 1);
    front_ = (front_ + 1) % kDegree;
    rear_ = (rear_ + 1) % kDegree;
    return value;
}

OplNoise::Use::Use(OplNoise& noise) : previous_(tActiveNoise) { tActiveNoise = &noise; }

OplNoise::Use::~Use() { tActiveNoise = previous_; }

}  // namespace pc

// The C library's rand(), taken over for the whole program (the cores call
// it from libadplug): a chip's own numbers while its core runs on this
// thread, otherwise exactly what the C library's rand() gives, which is
// random() on the library's own state.
extern "C" int rand() noexcept(noexcept(::rand())) {  // as the C library declares it
    if (pc::tActiveNoise != nullptr) return pc::tActiveNoise->next();
    return static_cast<int>(random());
}
