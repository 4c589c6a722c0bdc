// A video file of the display and the mixed audio, through FFmpeg's
// libraries in a module loaded at the first video (host/video_encoder.h): `.mkv` lossless (FFV1 video, FLAC audio at the mixer's own
// 49,716 Hz), `.mp4` for sharing (H.264 through libx264, AAC at 48 kHz
// resampled by libswresample). Frames come at the VGA's refresh, 25.175 MHz /
// (800 x 449 dots) = 125875/1796 = 70.086 Hz, and frame n stands at n periods
// exactly; the audio that goes with frame 0 is the caller's to choose. The
// file is written through lib/files/output_file.h: a run that fails leaves no
// half-written video.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "host/video_encoder.h"

namespace host {

class VideoWriter {
public:
    // Whether the name ends in .mkv or .mp4 (any case).
    static bool KnownExtension(const std::filesystem::path& path);

    // Size: 1280 x 960, or with CaptureSize::Native 320 x 200 shown at 4:3
    // (sample aspect 5:6 in the container). Throws std::runtime_error with
    // one line naming the file. `subtitles`: with a subtitle stream, whose
    // cues addSubtitles() gives before finish().
    VideoWriter(const std::filesystem::path& path, CaptureSize size, bool subtitles = false);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    int width() const;
    int height() const;

    // The next frame: width() x height() pixels 0x00RRGGBB, row-major.
    void addFrame(std::span<const std::uint32_t> pixels);
    // The next samples of the mix (mono, 16-bit, the mixer's rate).
    void addAudio(std::span<const std::int16_t> samples);
    // Flushes the encoders and puts the file in place. Throws.
    void finish();
    void addSubtitles(std::span<const SubtitleCue> cues);

    std::uint64_t frames() const;

private:
    std::unique_ptr<VideoEncoder> encoder_;
};

}  // namespace host
