/*
 * Renders the machine's picture at a retrace when a frame directory or a video wants it, and
 * passes it on in the sizes they ask for. Two buffers tell whether the picture differs from the
 * last one rendered, and the scaled copies in scaled_ stay valid until it does.
 */
#include "host/frame_tap.h"

#include <algorithm>
#include <cstring>

#include "host/screenshot.h"

namespace host {
namespace {

bool SamePicture(const pc::RgbFrame& a, const pc::RgbFrame& b) {
    if (a.width != b.width || a.height != b.height) return false;
    // Compares the width x height pixels in use, not the whole buffer.
    const std::size_t pixels = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height);
    return std::memcmp(a.pixels.data(), b.pixels.data(), pixels * sizeof(std::uint32_t)) == 0;
}

}  // namespace

FrameTap::FrameTap(pc::Machine& machine) : machine_(machine) {}

void FrameTap::removeVideo(VideoCapture* video) { std::erase(videos_, video); }

std::span<const std::uint32_t> FrameTap::scaled(int width, int height) {
    for (Scaled& s : scaled_) {
        if (s.width != width || s.height != height) continue;
        if (!s.valid) {
            s.pixels = width == picture_->width && height == picture_->height
                           ? std::vector<std::uint32_t>(picture_->pixels.begin(),
                                                        picture_->pixels.begin() + static_cast<std::ptrdiff_t>(width) * height)
                           : ScalePicture(*picture_, width, height);
            s.valid = true;
        }
        return s.pixels;
    }
    // An unknown size gets an empty, invalid entry; the second call finds it and fills it, so the
    // recursion goes one level deep.
    scaled_.push_back(Scaled{width, height, false, {}});
    return scaled(width, height);
}

void FrameTap::onRetrace() {
    const pc::Nanoseconds now = machine_.now();
    const bool framesWanted = frames_ != nullptr && framesRange_.contains(now);
    if (!framesWanted && videos_.empty()) return;
    // previous_ becomes the last picture rendered, which is the one the scaled copies were made
    // from, even if retraces were skipped in between.
    std::swap(picture_, previous_);
    machine_.vga().render(*picture_);
    if (!SamePicture(*picture_, *previous_)) {
        for (Scaled& s : scaled_) s.valid = false;
    }
    // After the first failure no more frames are written, and error_ keeps that first message.
    if (!error_.empty()) return;
    try {
        if (framesWanted) {
            frames_->add(machine_.vga(), now,
                         frames_->size() == CaptureSize::Display ? scaled(kScreenshotWidth, kScreenshotHeight)
                                                                 : std::span<const std::uint32_t>{});
        }
        for (VideoCapture* video : videos_) video->addFrame(now, scaled(video->width(), video->height()));
    } catch (const std::exception& e) {
        error_ = e.what();  // the run goes on; its end reports this
    }
}

}  // namespace host
