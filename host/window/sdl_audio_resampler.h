// The mixer's mono stream at a device's own rate, as the sound comes: a
// windowed-sinc filter (Kaiser window, 32 taps, a table of 256 phases with
// straight lines between them). Each output sample goes out as soon as the
// 16 input samples after its instant are there (0.3 ms at the mixer's rate),
// so the device's ring fills as evenly as the mix does. The pass band reaches
// 90 % of the lower rate's half; the DC gain is 1 at every phase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class AudioResampler {
public:
    static constexpr int kTaps = 32;
    static constexpr int kPhases = 256;

    AudioResampler(int inputRate, int outputRate);

    // Appends to `out` every output sample the input so far allows.
    void process(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out);

private:
    int inputRate_, outputRate_;
    std::vector<float> taps_;     // kPhases + 1 rows of kTaps, row p for p/kPhases of an input sample past
    std::vector<float> pending_;  // the inputs the next outputs need
    std::size_t at_ = 0;          // the input sample at or just before the next output's instant
    int fraction_ = 0;            // how far past it, in 1/outputRate_ of an input sample
};

}  // namespace host
