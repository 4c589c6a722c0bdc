// The mixer's mono stream at a device's own rate, as the sound comes:
// libsamplerate's fastest band-limited (sinc) converter, fed and drained at
// every call, so each output sample goes out as soon as the input after its
// instant that the filter reaches is there (about 0.4 ms at the mixer's
// rate) and the device's ring fills as evenly as the mix does.
#pragma once

#include <samplerate.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class AudioResampler {
public:
    AudioResampler(int inputRate, int outputRate);

    // Appends to `out` every output sample the input so far allows.
    void process(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out);

private:
    struct Free {
        void operator()(SRC_STATE* state) const { src_delete(state); }
    };
    std::unique_ptr<SRC_STATE, Free> state_;
    double ratio_;
    std::vector<float> in_, out_;
};

}  // namespace host
