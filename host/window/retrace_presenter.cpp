/*
 * Publishes a rendered frame at a retrace only if the display changed or the text blink phase
 * moved; otherwise the mailbox is left alone.
 */
#include "host/window/retrace_presenter.h"

namespace host {

FramePresenter::FramePresenter(pc::Machine& machine, VideoActivity& activity, FrameMailbox& mailbox)
    : machine_(machine), activity_(activity), mailbox_(mailbox) {}

void FramePresenter::onRetrace() {
    const pc::Vga& vga = machine_.vga();
    // Only text shows a blink; a still graphics picture is not drawn again.
    const std::uint64_t blinkPhase = vga.biosMode() == 0x13 ? lastBlinkPhase_ : vga.frameNumber() >> kBlinkShift;
    const bool changed = activity_.takeChanged();
    if (!changed && blinkPhase == lastBlinkPhase_) return;
    // The phase moves every 16 frames: frames 0 to 15 give 0, frame 16 gives 1.
    lastBlinkPhase_ = blinkPhase;
    FrameMailbox::Picture& picture = mailbox_.back();
    vga.render(picture.frame);
    picture.frameNumber = vga.frameNumber();
    picture.virtualTime = machine_.now();
    // Comes last, once picture, frame number and time all belong together.
    mailbox_.publish();
}

}  // namespace host
