/*
 * Hands pictures and sound from the machine thread to an encoding thread through a ring of
 * entries. addFrame() and addAudio() claim a slot, fill it and publish it; work() encodes the
 * slots in the same order and counts them done. The mutex guards the two counters, stopping_ and
 * error_, while a slot's contents need no lock because the counters give it to one side at a time.
 * A failure in the worker is kept until finish() throws it.
 */
#include "host/capture/video_recording.h"

#include <algorithm>
#include <stdexcept>

#include "pc/mixer.h"

namespace host {

VideoCapture::VideoCapture(const std::filesystem::path& path, CaptureSize size, CaptureRange range, bool subtitles)
    : path_(path), writer_(path, size, subtitles), range_(range) {
    // Started in the body, when the queue, the mutex and the other members that work() uses have
    // been constructed.
    worker_ = std::thread([this] { work(); });
}

VideoCapture::~VideoCapture() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between its test and its sleep.
        // The worker still encodes what is queued before it returns.
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Both counters only grow and the slot is the count modulo 256, so entry 256 reuses slot 0 once
// entry 0 is done. The lock is released on return while queued_ is unchanged, so only one thread
// may claim and publish.
VideoCapture::Entry& VideoCapture::claim() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queued_ - done_ < kQueued; });
    return queue_[queued_ % kQueued];
}

void VideoCapture::publish() {
    {
        const std::lock_guard lock(mutex_);
        ++queued_;
    }
    changed_.notify_all();
}

void VideoCapture::addFrame(pc::Nanoseconds time, const PictureRef& picture, bool repeat) {
    if (!range_.contains(time)) return;
    if (firstFrameTime_ < 0) firstFrameTime_ = time;
    Entry& entry = claim();
    entry.audio = false;
    entry.time = time;
    entry.repeat = repeat;
    entry.picture = picture;
    publish();
}

// Not cut to the range here: the start of the sound is known to the worker alone, so encodeAudio()
// does it.
void VideoCapture::addAudio(std::int64_t firstFrame, std::span<const std::int16_t> samples) {
    Entry& entry = claim();
    entry.audio = true;
    entry.firstFrame = firstFrame;
    entry.samples.assign(samples.begin(), samples.end());
    publish();
}

void VideoCapture::work() {
    for (;;) {
        Entry* entry = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return done_ < queued_ || stopping_; });
            if (done_ == queued_) return;
            entry = &queue_[done_ % kQueued];
        }
        bool failed = false;
        {
            const std::lock_guard lock(mutex_);
            // After a failure entries are still taken and counted as done; otherwise claim() and
            // finish() would wait forever.
            failed = !error_.empty();
        }
        if (!failed) {
            try {
                if (entry->audio) {
                    encodeAudio(*entry);
                } else {
                    encodeFrame(*entry);
                }
            } catch (const std::exception& e) {
                const std::lock_guard lock(mutex_);
                error_ = e.what();
            }
        }
        // Must come before ++done_, which gives the slot back to the machine thread.
        entry->picture = PictureRef();  // back to the pool once no one else holds it
        {
            const std::lock_guard lock(mutex_);
            ++done_;
        }
        changed_.notify_all();
    }
}

// Colours get indexes in the order they are first seen, and the table is kept between pictures, so
// it can fill up over several of them. An index is one byte, hence the limit of 256.
void VideoCapture::indexText(CapturedPicture& picture) {
    const std::span<const std::uint32_t> pixels = picture.rgbPixels();
    textIndexes_.resize(pixels.size());
    std::uint32_t lastColour = 0;
    std::uint8_t lastIndex = 0;
    bool any = false;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t colour = pixels[i];
        // A run of one colour is looked up once. `any` is needed because lastColour starts at 0,
        // and a black first pixel would otherwise be taken as known without being in the table.
        if (!any || colour != lastColour) {
            const auto known = std::find(textColours_.begin(), textColours_.end(), colour);
            if (known == textColours_.end()) {
                if (textColours_.size() == 256)
                    throw std::runtime_error(path_.string() + ": a picture of more than 256 colours");
                textColours_.push_back(colour);
            }
            lastIndex = static_cast<std::uint8_t>(std::find(textColours_.begin(), textColours_.end(), colour) -
                                                  textColours_.begin());
            lastColour = colour;
            any = true;
        }
        textIndexes_[i] = lastIndex;
    }
}

void VideoCapture::encodeFrame(Entry& entry) {
    CapturedPicture& picture = *entry.picture;
    if (audioStart_ < 0) audioStart_ = pc::Mixer::frameAt(entry.time);
    if (writer_.takesPalettePictures()) {
        PalettePicture p{picture.width(), picture.height(), {}, {}, entry.repeat};
        if (picture.indexed) {
            p.indexes = picture.indexes;
            p.colours = picture.colours;
        } else {
            // A repeat reuses the indexes of the last text picture. The size test catches a repeat
            // with nothing to reuse, such as a recording whose first frame is already one:
            // textIndexes_ is still empty then.
            if (!entry.repeat || textIndexes_.size() != static_cast<std::size_t>(p.width) * p.height)
                indexText(picture);
            p.indexes = textIndexes_;
            p.colours = textColours_;
        }
        writer_.addPicture(p, pc::Mixer::frameAt(entry.time));
        return;
    }
    const int width = writer_.width(), height = writer_.height();
    if (picture.width() == width && picture.height() == height) {
        writer_.addFrame(picture.rgbPixels());
        return;
    }
    writer_.addFrame(picture.scaledPicture(width, height));
}

void VideoCapture::encodeAudio(const Entry& entry) {
    // Sound that comes out of the queue before the first frame is dropped whole.
    if (audioStart_ < 0) return;
    const std::int64_t end = entry.firstFrame + static_cast<std::int64_t>(entry.samples.size());
    // With audioStart_ 1000, a piece of 200 samples from frame 900 loses its first 100; the
    // range's end cuts the other side in the same way.
    const std::int64_t from = std::max(entry.firstFrame, audioStart_);
    const std::int64_t to = std::min(end, range_.endFrame());
    if (from >= to) return;
    writer_.addAudio(
        from,
        std::span(entry.samples)
            .subspan(static_cast<std::size_t>(from - entry.firstFrame), static_cast<std::size_t>(to - from)));
}

void VideoCapture::finish() {
    {
        std::unique_lock lock(mutex_);
        // Once the queue is empty the worker no longer touches writer_, so this thread can use it
        // below, provided nothing more is added.
        changed_.wait(lock, [this] { return done_ == queued_; });
        if (!error_.empty()) throw std::runtime_error(error_);
    }
    if (!subtitles_.empty()) writer_.addSubtitles(subtitles_);
    writer_.finish();
}

std::uint64_t VideoCapture::frames() const { return writer_.frames(); }

// Replaces any cues given before. They bypass the queue and stay with the calling thread until
// finish().
void VideoCapture::addSubtitles(std::span<const SubtitleCue> cues) { subtitles_.assign(cues.begin(), cues.end()); }

}  // namespace host
