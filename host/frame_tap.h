// At each vertical retrace: the picture the display shows, handed to the
// frame directory and the video recordings that want it. The picture is
// rendered once and each size scaled once, and reused while it stays the
// same. A video takes its sound from the mix from its first picture's frame
// on (VideoCapture), so the pictures and the sound stay in step.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/capture_range.h"
#include "host/frames_directory.h"
#include "host/video_capture.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

class FrameTap final : public pc::RetraceListener {
public:
    explicit FrameTap(pc::Machine& machine);

    void setFrames(FramesDirectory* frames, CaptureRange range) {
        frames_ = frames;
        framesRange_ = range;
    }
    void addVideo(VideoCapture* video) { videos_.push_back(video); }
    void removeVideo(VideoCapture* video);
    bool idle() const { return frames_ == nullptr && videos_.empty(); }

    void onRetrace() override;

    // A failure of a frame or video write, for the end of the run.
    const std::string& error() const { return error_; }

private:
    // The picture scaled to width x height, from the cache when it stands.
    std::span<const std::uint32_t> scaled(int width, int height);

    pc::Machine& machine_;
    FramesDirectory* frames_ = nullptr;
    CaptureRange framesRange_;
    std::vector<VideoCapture*> videos_;
    std::unique_ptr<pc::RgbFrame> picture_ = std::make_unique<pc::RgbFrame>();
    std::unique_ptr<pc::RgbFrame> previous_ = std::make_unique<pc::RgbFrame>();
    struct Scaled {
        int width = 0, height = 0;
        bool valid = false;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<Scaled> scaled_;
    std::string error_;
};

}  // namespace host
