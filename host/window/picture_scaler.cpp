#include "host/window/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Weighted sum of `count` pixels `stride` apart, weights in 1/256 summing
// to 256: red and blue in one 32-bit product, green in another.
std::uint32_t Blend(const std::uint32_t* pixel, std::ptrdiff_t stride, const std::uint16_t* weights, int count) {
    std::uint32_t redBlue = 0, green = 0;
    for (int k = 0; k < count; ++k, pixel += stride) {
        redBlue += (*pixel & 0xFF00FFu) * weights[k];
        green += (*pixel & 0x00FF00u) * weights[k];
    }
    return ((redBlue >> 8) & 0xFF00FFu) | ((green >> 8) & 0x00FF00u);
}

bool SameRow(const pc::RgbFrame& a, const pc::RgbFrame& b, int row) {
    const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(a.width);
    return std::memcmp(&a.pixels[at], &b.pixels[at], static_cast<std::size_t>(a.width) * sizeof(std::uint32_t)) == 0;
}

}  // namespace

std::vector<PictureScaler::Taps> PictureScaler::AxisTaps(int sourceSize, int outputSize) {
    std::vector<Taps> taps(static_cast<std::size_t>(std::max(outputSize, 0)));
    if (sourceSize <= 0 || outputSize <= 0) return taps;
    // Output pixel o covers [o, o + 1) * sourceSize / outputSize in source
    // pixels. Exact in integers: everything is counted in 1/outputSize of a
    // source pixel. The weights are rounded cumulatively so they sum to 256.
    for (int o = 0; o < outputSize; ++o) {
        const long long begin = static_cast<long long>(o) * sourceSize;
        // The window is never below a quarter of the source, so four taps
        // cover a footprint; were it smaller, the footprint would be cut.
        const long long end = std::min(begin + sourceSize, (begin / outputSize + 4) * outputSize);
        Taps& t = taps[static_cast<std::size_t>(o)];
        t.first = static_cast<int>(begin / outputSize);
        long long covered = 0;
        int given = 0;
        for (int pixel = t.first; static_cast<long long>(pixel) * outputSize < end; ++pixel) {
            const long long pixelBegin = static_cast<long long>(pixel) * outputSize;
            covered += std::min(end, pixelBegin + outputSize) - std::max(begin, pixelBegin);
            const int upTo = static_cast<int>((covered * 256 + (end - begin) / 2) / (end - begin));
            const int weight = upTo - given;
            given = upTo;
            if (weight == 0) {  // a sliver too thin to count: a pure pixel stays one tap
                if (t.count == 0) ++t.first;
                continue;
            }
            t.weights[t.count++] = static_cast<std::uint16_t>(weight);
        }
    }
    return taps;
}

void PictureScaler::configure(int canvasWidth, int canvasHeight, const Rect& area) {
    canvasWidth_ = canvasWidth;
    canvasHeight_ = canvasHeight;
    area_ = area;
    sourceWidth_ = sourceHeight_ = 0;
    full_ = true;
}

void PictureScaler::prepare(int sourceWidth, int sourceHeight) {
    if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_) return;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    columns_ = AxisTaps(sourceWidth, area_.width);
    rows_ = AxisTaps(sourceHeight, area_.height);
    scaledRows_.assign(static_cast<std::size_t>(sourceHeight) * static_cast<std::size_t>(std::max(area_.width, 0)), 0);
    full_ = true;
}

void PictureScaler::scaleRow(const std::uint32_t* source, std::uint32_t* out) const {
    for (const Taps& t : columns_) {
        if (t.count == 1) {
            *out++ = source[t.first];
            continue;
        }
        *out++ = Blend(source + t.first, 1, t.weights, t.count);
    }
}

std::vector<RowSpan> PictureScaler::draw(const pc::RgbFrame& frame, const pc::RgbFrame* previous,
                                         std::uint32_t* canvas, int pitch) {
    std::vector<RowSpan> spans;
    if (frame.width <= 0 || frame.height <= 0 || area_.width <= 0 || area_.height <= 0) return spans;
    prepare(frame.width, frame.height);
    const bool everything = full_ || previous == nullptr || previous->width != frame.width ||
                            previous->height != frame.height;
    const auto width = static_cast<std::size_t>(area_.width);
    std::vector<bool> changed(static_cast<std::size_t>(frame.height));
    bool any = false;
    for (int y = 0; y < frame.height; ++y) {
        if (!everything && SameRow(frame, *previous, y)) continue;
        changed[static_cast<std::size_t>(y)] = true;
        any = true;
        scaleRow(&frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)],
                 &scaledRows_[static_cast<std::size_t>(y) * width]);
    }
    if (everything) {
        for (int y = 0; y < canvasHeight_; ++y) {
            std::fill_n(canvas + static_cast<std::ptrdiff_t>(y) * pitch, canvasWidth_, 0u);
        }
        spans.push_back({0, canvasHeight_});
    }
    if (!any) return spans;
    const auto addRow = [&](int row) {
        if (everything) return;
        if (!spans.empty() && spans.back().first + spans.back().count == row) {
            ++spans.back().count;
        } else {
            spans.push_back({row, 1});
        }
    };
    for (int o = 0; o < area_.height; ++o) {
        const Taps& t = rows_[static_cast<std::size_t>(o)];
        bool touched = false;
        for (int k = 0; k < t.count; ++k) touched = touched || changed[static_cast<std::size_t>(t.first + k)];
        if (!touched) continue;
        std::uint32_t* out = canvas + static_cast<std::ptrdiff_t>(area_.y + o) * pitch + area_.x;
        const std::uint32_t* first = &scaledRows_[static_cast<std::size_t>(t.first) * width];
        if (t.count == 1) {
            std::memcpy(out, first, width * sizeof(std::uint32_t));
        } else {
            const auto stride = static_cast<std::ptrdiff_t>(width);
            for (std::size_t x = 0; x < width; ++x) out[x] = Blend(first + x, stride, t.weights, t.count);
        }
        addRow(area_.y + o);
    }
    full_ = false;
    return spans;
}

}  // namespace host
