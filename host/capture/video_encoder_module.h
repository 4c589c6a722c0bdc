// The encoding half of a video file, built as a module of its own
// (xp_video.so, host/capture/ffmpeg_encoder.cpp) that host/capture/video_file_writer.cpp loads the
// first time a video is recorded: FFmpeg's libraries and theirs are two
// thirds of the shared libraries a program would otherwise load, and wait
// for, at every start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "host/capture/screenshot.h"

namespace host {

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void addFrame(std::span<const std::uint32_t> pixels) = 0;
    virtual void addAudio(std::span<const std::int16_t> samples) = 0;
    virtual void finish() = 0;
    virtual std::uint64_t frames() const = 0;
};

// What the module exports under kOpenVideoEncoder: a new encoder for `path`,
// the caller's to delete, or std::runtime_error with one line naming the file.
using OpenVideoEncoderFunction = VideoEncoder* (*)(const std::filesystem::path& path, CaptureSize size);
inline constexpr const char* kOpenVideoEncoder = "xp_open_video_encoder";

}  // namespace host
