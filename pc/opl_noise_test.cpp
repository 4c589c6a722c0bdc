#include "pc/opl_noise.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace pc {
namespace {

// The chip's generator gives the numbers the C library's random() gives
// after srandom with the same seed, so the noise is the same on every host.
TEST(OplNoise, SameNumbersAsTheCLibrarysRandomWithTheSeed) {
    for (const unsigned seed : {1u, 0x5EEDu, 123456789u}) {
        random_data data{};
        alignas(std::int32_t) std::array<char, 128> state{};
        initstate_r(seed, state.data(), state.size(), &data);
        OplNoise noise(seed);
        for (int i = 0; i < 1000; ++i) {
            std::int32_t expected = 0;
            random_r(&data, &expected);
            ASSERT_EQ(noise.next(), expected) << "seed " << seed << ", number " << i;
        }
        noise.reseed();
        initstate_r(seed, state.data(), state.size(), &data);
        std::int32_t first = 0;
        random_r(&data, &first);
        EXPECT_EQ(noise.next(), first) << "reseed starts over";
    }
}

}  // namespace
}  // namespace pc
