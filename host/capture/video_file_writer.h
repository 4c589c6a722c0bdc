// A video file of the display and the mixed audio, through FFmpeg's
// libraries in a module loaded at the first video (host/capture/video_encoder_module.h): `.mkv` lossless (FFV1 video,
// FLAC audio at the mixer's own 49,716 Hz), `.mp4` for sharing (H.264 through libx264, AAC at 48 kHz resampled by
// libswresample), `.avi` compact lossless (ZMBV, 16-bit PCM at the mixer's rate); `.gif` through
// host/capture/gif_encoder.h, without sound. Frames come at the VGA's refresh, 25.175 MHz / (800 x 449 dots) =
// 125875/1796 = 70.086 Hz, and frame n stands at n periods exactly; the audio that goes with frame 0 is the caller's to
// choose. The file is written through lib/files/output_file.h: a run that fails leaves no half-written video.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/capture/video_encoder_module.h"

namespace host {

class VideoWriter {
public:
    // Whether the name ends in .mkv, .mp4, .avi or .gif (any case).
    static bool KnownExtension(const std::filesystem::path& path);

    // .mkv and .mp4: 1280 x 960, or with CaptureSize::Native 320 x 200 (an
    // .mp4 640 x 400, each pixel doubled so that 4:2:0 chroma keeps every
    // pixel's colour) shown at 4:3 (sample aspect 5:6 in the container).
    // .avi (ZMBV, PCM sound) and .gif: palette pictures at the mode's own
    // size, whatever `size` says; each change of that size starts a file of
    // its own, as DOSBox's captures do: NAME.avi, NAME-2.avi, ... Throws
    // std::runtime_error with one line naming the file. `subtitles`: an .mkv
    // or .mp4 with a subtitle stream, whose cues addSubtitles() gives before
    // finish(); palette videos carry none.
    VideoWriter(const std::filesystem::path& path, CaptureSize size, bool subtitles = false);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // addPicture() rather than addFrame().
    bool takesPalettePictures() const { return palette_; }
    // Of addFrame()'s pictures.
    int width() const;
    int height() const;

    // The next frame: width() x height() pixels 0x00RRGGBB, row-major.
    void addFrame(std::span<const std::uint32_t> pixels);
    // The next palette picture, at its own size; its sound starts at mixer
    // frame `soundFrom`.
    void addPicture(const PalettePicture& picture, std::int64_t soundFrom);
    // Mixer frames firstFrame, firstFrame + 1, ... (mono, 16-bit, the
    // mixer's rate), the next ones of the file they fall in.
    void addAudio(std::int64_t firstFrame, std::span<const std::int16_t> samples);
    // Before finish(): the subtitle stream's cues (none kept by a palette video).
    void addSubtitles(std::span<const SubtitleCue> cues);
    // Flushes the encoders and puts the files in place. Throws.
    void finish();

    std::uint64_t frames() const;
    // Every file written, in order.
    std::vector<std::filesystem::path> files() const;

private:
    std::filesystem::path path_;
    bool palette_ = false;
    std::vector<std::unique_ptr<VideoEncoder>> encoders_;  // the last one takes what comes
    std::vector<std::filesystem::path> files_;
    std::vector<std::int64_t> soundFrom_;  // of each palette file
};

}  // namespace host
