// The window's picture: the VGA's frame scaled into a rectangle of the
// window's pixels by area (host/capture/area_scaler.h, the screenshots'
// scaler): each window pixel takes the average of the source pixels its
// footprint covers. Enlarging, that is sharp (a pixel is one colour except at
// the edges between source pixels, which blend over one window pixel);
// shrinking (720 x 400 text in a small window), no source column or row is
// dropped.
//
// Only what changed is redone: the source rows that differ from the previous
// frame are scaled again, and the window rows they reach are reported.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/capture/area_scaler.h"
#include "host/window/display_geometry.h"
#include "pc/vga.h"

namespace host {

// Window rows [first, first + count).
struct RowSpan {
    int first = 0, count = 0;
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

class PictureScaler {
public:
    // A canvas of canvasWidth x canvasHeight pixels (0x00RRGGBB); the picture
    // goes into `area`, black around it.
    void configure(int canvasWidth, int canvasHeight, const Rect& area);

    // Draws `frame` into `canvas` (`pitch` pixels per row). With `previous`
    // of the same size, only the rows that differ from it; the first draw
    // after configure() draws everything, the black bars too. Returns the
    // canvas rows written, in order.
    std::vector<RowSpan> draw(const pc::RgbFrame& frame, const pc::RgbFrame* previous, std::uint32_t* canvas,
                              int pitch);

private:
    void prepare(int sourceWidth, int sourceHeight);

    int canvasWidth_ = 0, canvasHeight_ = 0;
    Rect area_;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    bool full_ = true;  // the next draw redoes the whole canvas
    std::optional<AreaScaler> scaler_;
    std::vector<AreaScaler::WideRow> wideRows_;  // each source row widened to the area's width
};

}  // namespace host
