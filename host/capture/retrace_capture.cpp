/*
 * Captures the display once per retrace when something wants it, and hands that one picture to the
 * frame directory and each video, with a repeat flag found against the previous capture.
 */
#include "host/capture/retrace_capture.h"

#include <algorithm>

namespace host {

FrameTap::FrameTap(pc::Machine& machine) : machine_(machine) {}

void FrameTap::removeVideo(VideoCapture* video) { std::erase(videos_, video); }

void FrameTap::onRetrace() {
    const pc::Nanoseconds now = machine_.now();
    const bool framesWanted = frames_ != nullptr && framesRange_.contains(now);
    if (!framesWanted && videos_.empty()) return;
    PictureRef picture = pool_.acquire();
    picture->capture(machine_.vga());
    const bool repeat = last_ && picture->sameAs(*last_);
    if (repeat) {
        picture = last_;
    } else {
        last_ = picture;
    }
    // After one failure nothing more is passed on, to the videos either, and the first message is
    // kept.
    if (!error_.empty()) return;
    try {
        if (framesWanted) frames_->add(picture, now);
        for (VideoCapture* video : videos_) video->addFrame(now, picture, repeat);
    } catch (const std::exception& e) {
        error_ = e.what();  // the run goes on; its end reports this
    }
}

}  // namespace host
