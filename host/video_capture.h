// One video recording of a run: the displayed frames from the first vertical
// retrace it sees, and the mix from that retrace's sample on, so that picture
// and sound start together and stay in step to the sample.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "host/capture_range.h"
#include "host/video_writer.h"
#include "pc/types.h"

namespace host {

class VideoCapture {
public:
    // Throws std::runtime_error naming the file. `subtitles`: with a
    // subtitle stream for addSubtitles().
    VideoCapture(const std::filesystem::path& path, CaptureSize size, CaptureRange range, bool subtitles = false);

    // A frame shown at virtual time `time` (a retrace), in the writer's size.
    void addFrame(pc::Nanoseconds time, std::span<const std::uint32_t> pixels);
    // Mixer frames firstFrame, firstFrame + 1, ... of the stream from power-on.
    void addAudio(std::int64_t firstFrame, std::span<const std::int16_t> samples);
    void finish();  // throws
    // Before finish(): cues on the video's clock (its first frame at 0).
    void addSubtitles(std::span<const SubtitleCue> cues);
    // The virtual time of the first frame; -1 before it.
    pc::Nanoseconds firstFrameTime() const { return firstFrameTime_; }

    int width() const { return writer_.width(); }
    int height() const { return writer_.height(); }
    std::uint64_t frames() const { return writer_.frames(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    VideoWriter writer_;
    CaptureRange range_;
    std::int64_t audioStart_ = -1;  // mixer frame of the first video frame; -1 before it
    pc::Nanoseconds firstFrameTime_ = -1;
};

}  // namespace host
