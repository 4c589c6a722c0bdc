// The encoding half of a video file, built as a module of its own
// (xp_video.so, host/ffmpeg_encoder.cpp) that host/video_writer.cpp loads the
// first time a video is recorded: FFmpeg's libraries and theirs are two
// thirds of the shared libraries a program would otherwise load, and wait
// for, at every start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/screenshot.h"

namespace host {

// A caption for the subtitle stream: milliseconds from the first frame.
struct SubtitleCue {
    std::int64_t startMs = 0, endMs = 0;
    std::string text;  // UTF-8
};

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void addFrame(std::span<const std::uint32_t> pixels) = 0;
    virtual void addAudio(std::span<const std::int16_t> samples) = 0;
    virtual void finish() = 0;
    virtual std::uint64_t frames() const = 0;
    // Before finish(), for an encoder opened with a subtitle stream: its cues, in order.
    virtual void addSubtitles(std::span<const SubtitleCue> /*cues*/) {}
};

// What the module exports under kOpenVideoEncoder: a new encoder for `path`,
// the caller's to delete, or std::runtime_error with one line naming the file.
using OpenVideoEncoderFunction = VideoEncoder* (*)(const std::filesystem::path& path, CaptureSize size);
inline constexpr const char* kOpenVideoEncoder = "xp_open_video_encoder";
// The same with a subtitle stream (SubRip text in .mkv, mov_text in .mp4),
// whose cues come with addSubtitles().
inline constexpr const char* kOpenVideoEncoderWithSubtitles = "xp_open_video_encoder_with_subtitles";

}  // namespace host
