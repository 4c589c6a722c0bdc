// The window's picture: the VGA's frame scaled into a rectangle of the
// window's pixels in one pass, by area: each window pixel takes the average
// of the source pixels its footprint covers. Enlarging, that is sharp (a
// pixel is one colour except at the edges between source pixels, which blend
// over one window pixel); shrinking (720 x 400 text in a small window), no
// source column or row is dropped.
//
// Only what changed is redone: the source rows that differ from the previous
// frame are scaled again, and the window rows they reach are reported.
#pragma once

#include <cstdint>
#include <vector>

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
    // Source pixels of one output pixel along one axis, weights in 1/256.
    struct Taps {
        int first = 0;
        int count = 0;
        std::uint16_t weights[4]{};
    };
    // The taps of each of `outputSize` pixels covering `sourceSize` pixels.
    static std::vector<Taps> AxisTaps(int sourceSize, int outputSize);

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
    void scaleRow(const std::uint32_t* source, std::uint32_t* out) const;

    int canvasWidth_ = 0, canvasHeight_ = 0;
    Rect area_;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    bool full_ = true;  // the next draw redoes the whole canvas
    std::vector<Taps> columns_, rows_;
    std::vector<std::uint32_t> scaledRows_;  // each source row at the area's width
};

}  // namespace host
