/*
 * Decides at each retrace whether the VGA's picture is worth drawing, with the cheap tests first:
 * the refresh slot, then the change flags, then a comparison of pixels. Two buffers take turns,
 * shown_ holding the last picture displayed and next_ the one being rendered.
 */
#include "host/frame_presenter.h"

#include <cstring>
#include <utility>

namespace host {
namespace {

bool SamePicture(const pc::RgbFrame& a, const pc::RgbFrame& b) {
    if (a.width != b.width || a.height != b.height) return false;
    const std::size_t pixels = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height);
    return std::memcmp(a.pixels.data(), b.pixels.data(), pixels * sizeof(std::uint32_t)) == 0;
}

}  // namespace

FramePresenter::FramePresenter(const pc::Vga& vga, VideoActivity& activity, SdlDisplay& display)
    : vga_(vga),
      activity_(activity),
      display_(display),
      refreshPeriod_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / display.refreshHz()) {}

void FramePresenter::onRetrace() {
    // Slots of the host's refresh: one picture per slot at most.
    const std::int64_t slot = (Clock::now() - epoch_) / refreshPeriod_;
    // Returning before takeChanged() leaves a change unasked for, so the next free slot still
    // finds it.
    if (slot == lastSlot_) return;
    const std::uint64_t blinkPhase = vga_.frameNumber() >> kBlinkShift;
    const bool changed = activity_.takeChanged();
    if (!changed && !redraw_ && blinkPhase == lastBlinkPhase_) return;
    lastSlot_ = slot;
    lastBlinkPhase_ = blinkPhase;
    vga_.render(*next_);
    // The slot stays used even when the rendered picture turns out the same.
    if (!redraw_ && SamePicture(*next_, *shown_)) return;
    display_.show(*next_);
    std::swap(shown_, next_);
    redraw_ = false;
}

}  // namespace host
