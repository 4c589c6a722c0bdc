/*
 * Writes numbered PNG frames through a bounded queue. The caller's thread adds a job and a table
 * line per picture; workers take jobs, encode them outside the lock and record the failure of the
 * lowest frame. One condition variable serves the producer, the workers and finish(), which waits
 * for the queue to drain before it writes the table. The table is not under the lock, so add() and
 * finish() must not run at the same time.
 */
#include "host/capture/png_frames_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "lib/files/output_file.h"
#include "lib/png/png_image.h"

namespace host {

std::string FramesDirectory::Refused(const std::filesystem::path& directory) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) return {};
    if (std::filesystem::directory_iterator(directory, error) == std::filesystem::directory_iterator()) return {};
    return directory.string() +
        ": is not empty (an earlier run's frames would stand among these); name an empty or new directory";
}

std::string FramesDirectory::Check(const std::filesystem::path& directory) {
    std::error_code error;
    const auto status = std::filesystem::status(directory, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status)) return directory.string() + ": is not a directory";
        return xp::CheckOutputPath(directory / "frames.tsv");
    }
    // Missing: it is made at the start, in a parent that must be there.
    const std::string problem = xp::CheckOutputPath(directory);
    return problem;
}

namespace {

// Six digits are a minimum: frame 42 gives 000042.png and frame 1000000 gives seven digits, so
// names sort in frame order up to 999999.
std::string FrameName(std::uint64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(frame));
    return name;
}

}  // namespace

FramesDirectory::FramesDirectory(std::filesystem::path directory, CaptureSize size, unsigned workers)
    : directory_(std::move(directory)), size_(size) {
    std::error_code error;
    // create_directory makes only the last path component and reports no error for a directory
    // already there, so emptiness is checked separately below.
    std::filesystem::create_directory(directory_, error);
    if (error || !std::filesystem::is_directory(directory_, error)) {
        throw std::runtime_error(directory_.string() + ": cannot make the directory (" + error.message() + ")");
    }
    if (const std::string problem = Refused(directory_); !problem.empty()) throw std::runtime_error(problem);
    // 16 cores give 8 workers, 4 give 3, and an unknown count, reported as 0, gives 1.
    if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1;
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

// Jobs still queued are written before the join returns, since a worker leaves only when the queue
// is empty.
FramesDirectory::~FramesDirectory() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void FramesDirectory::add(const PictureRef& picture, pc::Nanoseconds time) {
    const std::string name = FrameName(count_);
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return jobs_.size() < workers_.size(); });
        jobs_.push_back(Job{count_, picture});
    }
    changed_.notify_all();
    char mode[8];
    std::snprintf(mode, sizeof mode, "%02X", picture->mode);
    table_ += std::to_string(count_) + "\t" + std::to_string(time) + "\t" + mode + "\t" + name + "\n";
    ++count_;
}

void FramesDirectory::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Counted under the same lock as the pop, so finish() cannot see an empty queue and no
            // busy worker while this frame is unwritten.
            ++busy_;
        }
        // A place in the queue is free: all are woken, since a single notification could go to an
        // idle worker and leave add() waiting.
        changed_.notify_all();
        std::string problem;
        try {
            write(job);
        } catch (const std::exception& e) {
            problem = e.what();
        }
        // Let go before busy_ falls, so finish() returns with no worker holding a picture.
        job.picture = PictureRef();
        {
            const std::lock_guard lock(mutex_);
            --busy_;
            // Workers finish in any order: if frame 7 fails and then frame 5, frame 5's message
            // replaces it, and a later failure of frame 6 is ignored.
            if (!problem.empty() && job.frame < failedFrame_) {
                failedFrame_ = job.frame;
                error_ = problem;
            }
        }
        changed_.notify_all();
    }
}

void FramesDirectory::write(const Job& job) const {
    const std::filesystem::path file = directory_ / FrameName(job.frame);
    CapturedPicture& picture = *job.picture;
    // A new file, never one already there nor through a link.
    constexpr xp::png::FileMode kNew = xp::png::FileMode::New;
    if (size_ == CaptureSize::Display) {
        xp::png::WritePixels(file, kScreenshotWidth, kScreenshotHeight,
                             picture.scaledPicture(kScreenshotWidth, kScreenshotHeight), kNew);
    } else if (picture.indexed) {
        xp::png::IndexedImage image;
        IndexedPicture(picture, image);
        xp::png::WriteIndexed(file, image, kNew);
    } else {
        xp::png::WritePixels(file, picture.width(), picture.height(), picture.rgbPixels(), kNew);
    }
}

void FramesDirectory::finish() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
        if (!error_.empty()) throw std::runtime_error(error_);
    }
    xp::WriteOutputFile(directory_ / "frames.tsv", std::string_view(table_));
}

}  // namespace host
