// At each vertical retrace: the picture the display shows, read once into a
// pooled picture and handed to the frame directory and the video recordings
// that want it, which scale and encode it on their own threads; a picture
// the same as the one before goes as a repeat. A video takes its sound from
// the mix from its first picture's frame on (VideoCapture), so the pictures
// and the sound stay in step.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/capture/capture_range.h"
#include "host/capture/captured_picture.h"
#include "host/capture/png_frames_writer.h"
#include "host/capture/video_recording.h"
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
    pc::Machine& machine_;
    FramesDirectory* frames_ = nullptr;
    CaptureRange framesRange_;
    std::vector<VideoCapture*> videos_;
    // The pictures queued to the recordings, the one each encodes, the one
    // compared with and the one read now.
    PicturePool pool_{16};
    PictureRef last_;
    std::string error_;
};

}  // namespace host
