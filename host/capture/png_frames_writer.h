// --frames DIR: every displayed frame as a PNG in DIR (000000.png, ...) and,
// at the end, frames.tsv beside them: one line per frame, "frame", "time_ns",
// "mode", "file" as its header. frames.tsv is written last, through the
// output writer, so a directory without it holds a run that did not finish.
//
// The PNGs are encoded on a pool of worker threads, each frame into its own
// file, so the order of the frames is their names' whatever thread finishes
// first; at most as many frames as there are workers wait for one, and the
// machine thread that gets further ahead waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/capture/captured_picture.h"
#include "host/capture/screenshot.h"
#include "pc/types.h"

namespace host {

class FramesDirectory {
public:
    // Why DIR is refused outright: it holds files already (an earlier run's
    // frames would mix with these). Empty when it is missing or empty.
    static std::string Refused(const std::filesystem::path& directory);
    // What makes DIR unusable before the run (a file in its place, its parent
    // missing or unwritable); empty when none.
    static std::string Check(const std::filesystem::path& directory);

    // Creates DIR when it is missing; it must be empty. Each frame is a new
    // file there, never written through a link. Throws std::runtime_error
    // naming it. `workers`: encoding threads, 0 for one fewer than the host's
    // cores (at most 8).
    FramesDirectory(std::filesystem::path directory, CaptureSize size, unsigned workers = 0);
    ~FramesDirectory();
    FramesDirectory(const FramesDirectory&) = delete;
    FramesDirectory& operator=(const FramesDirectory&) = delete;

    // The picture shown at `time`, which is frame `frameCount()`.
    void add(const PictureRef& picture, pc::Nanoseconds time);
    // Waits for the frames, then writes frames.tsv; throws the first frame's
    // failure, or frames.tsv's.
    void finish();

    std::uint64_t frameCount() const { return count_; }
    CaptureSize size() const { return size_; }

private:
    struct Job {
        std::uint64_t frame = 0;
        PictureRef picture;
    };
    void work();
    void write(const Job& job) const;

    std::filesystem::path directory_;
    CaptureSize size_;
    std::uint64_t count_ = 0;
    std::string table_ = "frame\ttime_ns\tmode\tfile\n";

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;  // never longer than the workers
    std::size_t busy_ = 0;  // jobs being written
    bool stopping_ = false;
    std::uint64_t failedFrame_ = UINT64_MAX;
    std::string error_;  // of the first frame that failed
    std::vector<std::thread> workers_;
};

}  // namespace host
