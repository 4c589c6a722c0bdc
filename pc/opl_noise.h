// A random-number generator of one FM chip's own, for the emulator cores
// that draw their rhythm noise from the C library's rand() (libadplug's MAME
// and DOSBox cores).
//
// While a chip's core runs, an OplNoise::Use for it is alive on that thread:
// rand() called on the thread then takes its numbers from the chip's own
// generator. Everywhere else rand() is the C library's, on its own state,
// untouched by any chip. So each chip's noise is the same in every run,
// however its frames are cut into renders, whatever else in the process
// calls rand(), and with chips running on several threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

class OplNoise {
public:
    explicit OplNoise(unsigned seed);
    OplNoise(const OplNoise&) = delete;
    OplNoise& operator=(const OplNoise&) = delete;

    // The generator back at its seed: the same numbers as after construction.
    void reseed();
    int next();

    // rand() on this thread draws from `noise` while this lives.
    class Use {
    public:
        explicit Use(OplNoise& noise);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        OplNoise* previous_;
    };

private:
    // The C library's additive feedback generator (x[i] = x[i-3] + x[i-31],
    // seeded by the minimal standard generator, its first 310 numbers
    // dropped), so a chip's noise is the same numbers glibc's random() with
    // this seed gives, on every host.
    static constexpr std::size_t kDegree = 31, kSeparation = 3;
    unsigned seed_;
    std::array<std::uint32_t, kDegree> state_{};
    std::size_t front_ = kSeparation, rear_ = 0;
};

}  // namespace pc
