// One video recording of a run: the displayed frames from the first vertical
// retrace it sees, and the mix from that retrace's sample on, so that picture
// and sound start together and stay in step to the sample.
//
// The recording runs on a thread of its own: the machine thread queues each
// picture and each piece of the mix and goes on, the thread scales and
// encodes them in the order they came, so the file is the one the machine
// thread would have written itself. A repeated picture is neither copied nor
// scaled again (captured_picture.h keeps it scaled). At most kQueued entries wait; a machine thread that gets
// further ahead waits for the encoder.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/capture/capture_range.h"
#include "host/capture/captured_picture.h"
#include "host/capture/video_file_writer.h"
#include "pc/types.h"

namespace host {

class VideoCapture {
public:
    static constexpr std::size_t kQueued = 256;

    // Throws std::runtime_error naming the file. `subtitles`: with a
    // subtitle stream for addSubtitles() (an .mkv or .mp4).
    VideoCapture(const std::filesystem::path& path, CaptureSize size, CaptureRange range, bool subtitles = false);
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // The picture shown at `time` (a retrace); `repeat`: the same as the one before.
    void addFrame(pc::Nanoseconds time, const PictureRef& picture, bool repeat);
    // Mixer frames firstFrame, firstFrame + 1, ... of the stream from power-on.
    void addAudio(std::int64_t firstFrame, std::span<const std::int16_t> samples);
    // Before finish(): cues on the video's clock (its first frame at 0),
    // written when the queue has been encoded.
    void addSubtitles(std::span<const SubtitleCue> cues);
    // The virtual time of the first frame taken; -1 before it (a video
    // without a frame).
    pc::Nanoseconds firstFrameTime() const { return firstFrameTime_; }
    // Waits for what is queued, then finishes the file. Throws the first
    // failure of the recording, naming the file.
    void finish();

    std::uint64_t frames() const;  // after finish()
    const std::filesystem::path& path() const { return path_; }
    // The files written (more than one for a palette video whose size changed), after finish().
    std::vector<std::filesystem::path> files() const { return writer_.files(); }

private:
    struct Entry {
        bool audio = false, repeat = false;
        pc::Nanoseconds time = 0;
        PictureRef picture;
        std::int64_t firstFrame = 0;
        std::vector<std::int16_t> samples;  // keeps its room from one use to the next
    };
    Entry& claim();  // the next free entry; waits while the queue is full
    void publish();
    void work();
    void encodeFrame(Entry& entry);
    void encodeAudio(const Entry& entry);
    // The text picture as indexes into the colours seen so far, which keep their indexes.
    void indexText(CapturedPicture& picture);

    std::filesystem::path path_;
    VideoWriter writer_;
    CaptureRange range_;
    std::int64_t audioStart_ = -1;         // mixer frame of the first video frame; -1 before it
    pc::Nanoseconds firstFrameTime_ = -1;  // the machine thread's
    std::vector<SubtitleCue> subtitles_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Entry, kQueued> queue_;
    std::uint64_t queued_ = 0, done_ = 0;  // entries published / encoded
    bool stopping_ = false;
    std::string error_;  // the first failure; what follows it is not encoded

    // The worker's own.
    std::vector<std::uint8_t> textIndexes_;
    std::vector<std::uint32_t> textColours_;
    std::thread worker_;
};

}  // namespace host
