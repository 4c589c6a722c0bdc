/*
 * Converts a mono stream piece by piece through one libsamplerate state kept for the object's
 * life, so pieces must come in order and where they are cut does not matter.
 */
#include "host/window/sdl_audio_resampler.h"

#include <stdexcept>
#include <string>

namespace host {

AudioResampler::AudioResampler(int inputRate, int outputRate) : ratio_(static_cast<double>(outputRate) / inputRate) {
    int error = 0;
    state_.reset(src_new(SRC_SINC_FASTEST, 1, &error));
    if (state_ == nullptr) throw std::runtime_error(std::string("cannot start the resampler: ") + src_strerror(error));
}

void AudioResampler::process(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out) {
    in_.resize(frames);
    src_short_to_float_array(in, in_.data(), static_cast<int>(frames));
    // Room for all the input allows, and a little over for the filter's
    // own rounding; what does not fit waits inside the converter.
    out_.resize(static_cast<std::size_t>(static_cast<double>(frames) * ratio_) + 64);
    // end_of_input stays 0: the stream goes on, and the converter keeps the input its filter still
    // needs for the next call.
    SRC_DATA data{};
    data.data_in = in_.data();
    data.input_frames = static_cast<long>(frames);
    data.src_ratio = ratio_;
    for (;;) {
        data.data_out = out_.data();
        data.output_frames = static_cast<long>(out_.size());
        if (const int error = src_process(state_.get(), &data); error != 0)
            throw std::runtime_error(std::string("resampling failed: ") + src_strerror(error));
        const std::size_t made = static_cast<std::size_t>(data.output_frames_gen);
        const std::size_t before = out.size();
        out.resize(before + made);
        src_float_to_short_array(out_.data(), out.data() + before, static_cast<int>(made));
        data.data_in += data.input_frames_used;
        data.input_frames -= data.input_frames_used;
        // A full buffer may mean more output waits inside, so the loop goes round again even with
        // no input left. 50 frames from 49,716 to 48,000 Hz get room for 48 + 64 = 112.
        if (data.input_frames == 0 && made < out_.size()) return;
    }
}

}  // namespace host
