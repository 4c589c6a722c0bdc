#include "host/screenshot.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <memory>
#include <stdexcept>

#include "lib/png/png_image.h"
#include "pc/vga_renderer.h"

namespace host {
namespace {

std::uint8_t Channel(std::uint32_t pixel, int shift) { return static_cast<std::uint8_t>(pixel >> shift); }

std::vector<std::uint32_t> NearestBlocks(const pc::RgbFrame& frame, int width, int height) {
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = x * frame.width / width;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* source = &frame.pixels[static_cast<std::size_t>(y * frame.height / height) * frame.width];
        std::uint32_t* row = &out[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) row[x] = source[columns[static_cast<std::size_t>(x)]];
    }
    return out;
}

// The share of each source cell in each output cell along one axis, in whole
// units: output cell i covers source [i * n / m, (i + 1) * n / m); counted in
// steps of gcd(n, m) / m every overlap is a whole number and the shares of one
// output cell add up to n / gcd(n, m).
struct Coverage {
    int first = 0;
    std::vector<std::uint32_t> weights;
};

struct Axis {
    std::vector<Coverage> cells;
    std::uint32_t total = 0;  // the shares of one output cell add up to this
};

Axis AreaWeights(int source, int target) {
    const int unit = std::gcd(source, target);
    Axis axis{std::vector<Coverage>(static_cast<std::size_t>(target)), static_cast<std::uint32_t>(source / unit)};
    for (int i = 0; i < target; ++i) {
        // In units of 1 / target: the output cell is [i * source, (i + 1) * source),
        // source cell s is [s * target, (s + 1) * target).
        const long begin = static_cast<long>(i) * source, end = begin + source;
        Coverage& c = axis.cells[static_cast<std::size_t>(i)];
        c.first = static_cast<int>(begin / target);
        for (long s = c.first; s < source && s * target < end; ++s) {
            const long lo = std::max(begin, s * target), hi = std::min(end, (s + 1) * target);
            c.weights.push_back(static_cast<std::uint32_t>((hi - lo) / unit));
        }
    }
    return axis;
}

// Exact round(n / d) for n <= 256 * d by one multiply and shift: with
// 2^shift > 256 * d^2 the error of the reciprocal stays below 1 / d, the
// least distance of n / d from the next whole number.
class RoundedDivision {
public:
    explicit RoundedDivision(std::uint64_t d) : half_(d / 2) {
        while ((std::uint64_t{1} << shift_) <= 256 * d * d) ++shift_;
        multiplier_ = ((std::uint64_t{1} << shift_) + d - 1) / d;
    }
    std::uint32_t operator()(std::uint32_t n) const {
        return static_cast<std::uint32_t>(((n + half_) * multiplier_) >> shift_);
    }

private:
    std::uint64_t half_;
    int shift_ = 1;
    std::uint64_t multiplier_ = 0;
};

// One source row widened to the output's columns: for each column its
// weighted RGB sums, and the colour when every source pixel it covers has the
// same one (most of a picture), which then needs no arithmetic.
struct WideRow {
    static constexpr std::uint32_t kMixed = 0xFFFFFFFF;  // no 0x00RRGGBB colour
    std::vector<std::uint32_t> sums;
    std::vector<std::uint32_t> plain;
};

void WidenRow(const std::uint32_t* source, const Axis& columns, WideRow& row) {
    std::uint32_t* sums = row.sums.data();
    std::uint32_t* plain = row.plain.data();
    for (const Coverage& c : columns.cells) {
        std::uint32_t r = 0, g = 0, b = 0;
        std::uint32_t same = source[c.first];
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            const std::uint32_t p = source[static_cast<std::size_t>(c.first) + k], w = c.weights[k];
            if (p != same) same = WideRow::kMixed;
            r += w * Channel(p, 16);
            g += w * Channel(p, 8);
            b += w * Channel(p, 0);
        }
        *sums++ = r;
        *sums++ = g;
        *sums++ = b;
        *plain++ = same;
    }
}

std::vector<std::uint32_t> AreaAverage(const pc::RgbFrame& frame, int width, int height) {
    const Axis columns = AreaWeights(frame.width, width);
    const Axis rows = AreaWeights(frame.height, height);
    const RoundedDivision divide(std::uint64_t{columns.total} * rows.total);
    // Widened source rows are made as the output rows first need them and kept
    // in a ring of as many as one output row covers: the rows an output row
    // starts at only grow, so a slot is reused only once its row is behind.
    std::size_t slots = 1;
    for (const Coverage& c : rows.cells) slots = std::max(slots, c.weights.size());
    std::vector<WideRow> ring(slots, WideRow{std::vector<std::uint32_t>(static_cast<std::size_t>(width) * 3),
                                             std::vector<std::uint32_t>(static_cast<std::size_t>(width))});
    std::vector<int> ringRow(slots, -1);
    const auto widened = [&](int y) -> const WideRow& {
        const std::size_t slot = static_cast<std::size_t>(y) % slots;
        if (ringRow[slot] != y) {
            WidenRow(&frame.pixels[static_cast<std::size_t>(y) * frame.width], columns, ring[slot]);
            ringRow[slot] = y;
        }
        return ring[slot];
    };
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    std::vector<const WideRow*> taps;
    for (int y = 0; y < height; ++y) {
        const Coverage& c = rows.cells[static_cast<std::size_t>(y)];
        std::uint32_t* row = &out[static_cast<std::size_t>(y) * width];
        if (y > 0 && c.first == rows.cells[static_cast<std::size_t>(y) - 1].first &&
            c.weights == rows.cells[static_cast<std::size_t>(y) - 1].weights) {
            std::copy_n(row - width, width, row);  // covers the same source as the row above
            continue;
        }
        taps.clear();
        for (std::size_t k = 0; k < c.weights.size(); ++k) taps.push_back(&widened(c.first + static_cast<int>(k)));
        const auto channel = [&](std::size_t i) {
            std::uint32_t sum = 0;
            for (std::size_t k = 0; k < taps.size(); ++k) sum += c.weights[k] * taps[k]->sums[i];
            return divide(sum);
        };
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::uint32_t same = taps[0]->plain[x];
            bool plain = same != WideRow::kMixed;
            for (std::size_t k = 1; k < taps.size() && plain; ++k) plain = taps[k]->plain[x] == same;
            row[x] = plain ? same : (channel(3 * x) << 16) | (channel(3 * x + 1) << 8) | channel(3 * x + 2);
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint32_t> ScalePicture(const pc::RgbFrame& frame, int width, int height) {
    if (frame.width > 0 && width % frame.width == 0 && height >= frame.height) return NearestBlocks(frame, width, height);
    return AreaAverage(frame, width, height);
}

bool SaveScreenshot(const pc::RgbFrame& frame, const std::filesystem::path& file, std::string& error) {
    if (frame.width <= 0 || frame.height <= 0) {
        error = file.string() + ": the display shows no picture";
        return false;
    }
    try {
        xp::png::WritePixels(file, kScreenshotWidth, kScreenshotHeight, ScalePicture(frame, kScreenshotWidth, kScreenshotHeight));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool IndexedPicture(const pc::Vga& vga, xp::png::IndexedImage& image) {
    std::array<std::uint8_t, 320 * 200> indexes{};
    std::array<std::uint32_t, 256> colours{};
    if (!pc::RenderIndexed(vga, indexes, colours)) return false;
    image.width = 320;
    image.height = 200;
    image.pixels.assign(indexes.begin(), indexes.end());
    image.palette.resize(256);
    for (std::size_t i = 0; i < 256; ++i) {
        image.palette[i] = {Channel(colours[i], 16), Channel(colours[i], 8), Channel(colours[i], 0)};
    }
    return true;
}

void WritePicture(const pc::Vga& vga, const std::filesystem::path& file, CaptureSize size, xp::png::FileMode mode) {
    if (size == CaptureSize::Native) {
        xp::png::IndexedImage image;
        if (IndexedPicture(vga, image)) {
            xp::png::WriteIndexed(file, image, mode);
            return;
        }
    }
    const auto frame = std::make_unique<pc::RgbFrame>();
    vga.render(*frame);
    if (size == CaptureSize::Native) {
        const std::span<const std::uint32_t> pixels(frame->pixels.data(), static_cast<std::size_t>(frame->width) * frame->height);
        xp::png::WritePixels(file, frame->width, frame->height, pixels, mode);
        return;
    }
    if (frame->width <= 0 || frame->height <= 0) throw std::runtime_error(file.string() + ": the display shows no picture");
    xp::png::WritePixels(file, kScreenshotWidth, kScreenshotHeight,
                         ScalePicture(*frame, kScreenshotWidth, kScreenshotHeight), mode);
}

bool SaveScreenshot(const pc::Vga& vga, const std::filesystem::path& file, std::string& error, CaptureSize size) {
    try {
        WritePicture(vga, file, size);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace host
