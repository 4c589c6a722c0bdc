/*
 * Clips picture and sound to one range before handing them to the writer. The first accepted frame
 * fixes where sound starts, so that frame must be added before its audio.
 */
#include "host/video_capture.h"

#include <algorithm>

namespace host {

VideoCapture::VideoCapture(const std::filesystem::path& path, CaptureSize size, CaptureRange range, bool subtitles)
    : path_(path), writer_(path, size, subtitles), range_(range) {}

void VideoCapture::addFrame(pc::Nanoseconds time, std::span<const std::uint32_t> pixels) {
    if (!range_.contains(time)) return;
    if (audioStart_ < 0) {
        audioStart_ = pc::Mixer::frameAt(time);
        firstFrameTime_ = time;
    }
    writer_.addFrame(pixels);
}

void VideoCapture::addAudio(std::int64_t firstFrame, std::span<const std::int16_t> samples) {
    if (audioStart_ < 0) return;
    const std::int64_t end = firstFrame + static_cast<std::int64_t>(samples.size());
    // With audioStart_ at 1000 and a range that ends later, a block of 256 samples from 900 is cut
    // to 1000..1155: 100 skipped, 156 written.
    const std::int64_t from = std::max(firstFrame, audioStart_);
    const std::int64_t to = std::min(end, range_.endFrame());
    if (from >= to) return;
    writer_.addAudio(samples.subspan(static_cast<std::size_t>(from - firstFrame), static_cast<std::size_t>(to - from)));
}

void VideoCapture::finish() { writer_.finish(); }

void VideoCapture::addSubtitles(std::span<const SubtitleCue> cues) { writer_.addSubtitles(cues); }

}  // namespace host
