#include "pc/band_limited_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace pc {
namespace {

// The tables the build compiled in are the ones the code computes, bit for
// bit; each row of the step's lets a step rise by exactly its size, each of
// the voice's has a gain of 1.
TEST(BandLimitedKernel, TheBuiltTableIsTheComputedOne) {
    const StepKernel computed = ComputeStepKernel();
    EXPECT_EQ(std::memcmp(BuiltStepKernel.data(), computed.data(), sizeof computed), 0);
    for (const auto& row : computed) EXPECT_NEAR(std::accumulate(row.begin(), row.end(), 0.0), 1.0, 1e-5);
    // A step at the start of a frame rises most half way through the kernel.
    const auto& first = computed[0];
    EXPECT_EQ(std::max_element(first.begin(), first.end()) - first.begin(), kStepTaps / 2 - 1);
}

TEST(BandLimitedKernel, TheBuiltVoiceKernelIsTheComputedOne) {
    const VoiceKernel computed = ComputeVoiceKernel();
    EXPECT_EQ(std::memcmp(BuiltVoiceKernel.data(), computed.data(), sizeof computed), 0);
    for (const auto& row : computed) EXPECT_NEAR(std::accumulate(row.begin(), row.end(), 0.0), 1.0, 1e-5);
}

}  // namespace
}  // namespace pc
