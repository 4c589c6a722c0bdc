/*
 * Redraws only the canvas rows that a new frame alters. Source rows that differ from the previous
 * frame are widened to the area's width and kept; each output row that draws on one of them is
 * then combined from the kept rows. configure() must come before draw(), and either a new area or
 * a new frame size forces a full redraw.
 */
#include "host/window/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Both frames must have the same width, as the offset comes from the first; draw() checks the
// sizes before calling.
bool SameRow(const pc::RgbFrame& a, const pc::RgbFrame& b, int row) {
    const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(a.width);
    return std::memcmp(&a.pixels[at], &b.pixels[at], static_cast<std::size_t>(a.width) * sizeof(std::uint32_t)) == 0;
}

}  // namespace

void PictureScaler::configure(int canvasWidth, int canvasHeight, const Rect& area) {
    canvasWidth_ = canvasWidth;
    canvasHeight_ = canvasHeight;
    area_ = area;
    // No real frame has size 0, so the next prepare() rebuilds the scaler for the new area.
    sourceWidth_ = sourceHeight_ = 0;
    full_ = true;
}

void PictureScaler::prepare(int sourceWidth, int sourceHeight) {
    if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_) return;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    scaler_.emplace(sourceWidth, sourceHeight, area_.width, area_.height);
    wideRows_.assign(static_cast<std::size_t>(sourceHeight), scaler_->makeRow());
    full_ = true;
}

std::vector<RowSpan> PictureScaler::draw(const pc::RgbFrame& frame, const pc::RgbFrame* previous, std::uint32_t* canvas,
                                         int pitch) {
    std::vector<RowSpan> spans;
    if (frame.width <= 0 || frame.height <= 0 || area_.width <= 0 || area_.height <= 0) return spans;
    prepare(frame.width, frame.height);
    const bool everything =
        full_ || previous == nullptr || previous->width != frame.width || previous->height != frame.height;
    std::vector<bool> changed(static_cast<std::size_t>(frame.height));
    bool any = false;
    for (int y = 0; y < frame.height; ++y) {
        // The widened copy from an earlier draw is still right for an unchanged row, and may be
        // needed beside a changed one below.
        if (!everything && SameRow(frame, *previous, y)) continue;
        changed[static_cast<std::size_t>(y)] = true;
        any = true;
        scaler_->widen(&frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)],
                       wideRows_[static_cast<std::size_t>(y)]);
    }
    // Clears old contents and makes the bars black; the single span then covers the whole canvas,
    // which is why addRow adds nothing in this case.
    if (everything) {
        for (int y = 0; y < canvasHeight_; ++y) {
            std::fill_n(canvas + static_cast<std::ptrdiff_t>(y) * pitch, canvasWidth_, 0u);
        }
        spans.push_back({0, canvasHeight_});
    }
    if (!any) return spans;
    const auto addRow = [&](int row) {
        if (everything) return;
        // Neighbouring rows join: rows 4, 5 and 9 give {4, 2} and {9, 1}.
        if (!spans.empty() && spans.back().first + spans.back().count == row) {
            ++spans.back().count;
        } else {
            spans.push_back({row, 1});
        }
    };
    std::vector<const AreaScaler::WideRow*> taps;
    for (int o = 0; o < area_.height; ++o) {
        const int first = scaler_->firstRow(o), count = scaler_->rowCount(o);
        bool touched = false;
        // One changed source row is enough to redo an output row that blends several.
        for (int k = 0; k < count; ++k) touched = touched || changed[static_cast<std::size_t>(first + k)];
        if (!touched) continue;
        std::uint32_t* out = canvas + static_cast<std::ptrdiff_t>(area_.y + o) * pitch + area_.x;
        if (scaler_->sameAsRowAbove(o)) {  // written just above: the same source rows
            // Rows with the same sources are touched together, so the row above is already up to
            // date in this draw.
            std::memcpy(out, out - pitch, static_cast<std::size_t>(area_.width) * sizeof(std::uint32_t));
        } else {
            taps.clear();
            for (int k = 0; k < count; ++k) taps.push_back(&wideRows_[static_cast<std::size_t>(first + k)]);
            scaler_->combine(o, taps, out);
        }
        addRow(area_.y + o);
    }
    full_ = false;
    return spans;
}

}  // namespace host
