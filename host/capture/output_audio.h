// The run's mix to the outputs that take sound: the WAV file gets the frames
// of the capture range, a video the frames from its first picture on. The
// stream is counted from power-on, when the mixer starts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "host/capture/capture_range.h"
#include "host/capture/video_recording.h"
#include "pc/mixer.h"

namespace host {

class OutputAudio final : public pc::AudioSink {
public:
    OutputAudio(CaptureRange range, pc::AudioSink* wav, VideoCapture* video)
        : range_(range), wav_(wav), video_(video) {}

    void consume(const std::int16_t* samples, std::size_t frames) override {
        const std::int64_t first = next_;
        next_ += static_cast<std::int64_t>(frames);
        if (wav_ != nullptr) {
            const std::int64_t from = std::max(first, range_.firstFrame());
            const std::int64_t to = std::min(next_, range_.endFrame());
            if (from < to) wav_->consume(samples + (from - first), static_cast<std::size_t>(to - from));
        }
        if (video_ != nullptr) video_->addAudio(first, std::span(samples, frames));
    }
    // Files and a video: the video's thread orders its sound by frame number.
    bool takesLateSamples() const override { return wav_ == nullptr || wav_->takesLateSamples(); }

private:
    CaptureRange range_;
    pc::AudioSink* wav_;
    VideoCapture* video_;
    std::int64_t next_ = 0;
};

}  // namespace host
