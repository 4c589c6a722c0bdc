#include "host/capture/area_scaler.h"

#include <algorithm>
#include <numeric>

namespace host {
namespace {

std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

}  // namespace

AreaScaler::Axis AreaScaler::Weights(int source, int target) {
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

AreaScaler::RoundedDivision::RoundedDivision(std::uint64_t d) : half_(d / 2) {
    while ((std::uint64_t{1} << shift_) <= 256 * d * d) ++shift_;
    multiplier_ = ((std::uint64_t{1} << shift_) + d - 1) / d;
}

AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, int width, int height)
    : width_(width),
      columns_(Weights(sourceWidth, width)),
      rows_(Weights(sourceHeight, height)),
      divide_(std::uint64_t{columns_.total} * rows_.total),
      divideColumns_(columns_.total) {}

AreaScaler::WideRow AreaScaler::makeRow() const {
    return {std::vector<std::uint32_t>(static_cast<std::size_t>(width_) * 3),
            std::vector<std::uint32_t>(static_cast<std::size_t>(width_)),
            std::vector<std::uint32_t>(static_cast<std::size_t>(width_))};
}

void AreaScaler::widen(const std::uint32_t* source, WideRow& row) const {
    std::uint32_t* sums = row.sums.data();
    std::uint32_t* plain = row.plain.data();
    std::uint32_t* alone = row.alone.data();
    for (const Coverage& c : columns_.cells) {
        const std::uint32_t* covered = source + c.first;
        const std::size_t count = c.weights.size();
        std::uint32_t same = covered[0];
        for (std::size_t k = 1; k < count; ++k) {
            if (covered[k] != same) same = WideRow::kMixed;
        }
        *plain++ = same;
        if (same != WideRow::kMixed) {  // its sums follow from its colour (combine)
            *alone++ = same;
            sums += 3;
            continue;
        }
        std::uint32_t r = 0, g = 0, b = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint32_t p = covered[k], w = c.weights[k];
            r += w * Channel(p, 16);
            g += w * Channel(p, 8);
            b += w * Channel(p, 0);
        }
        *sums++ = r;
        *sums++ = g;
        *sums++ = b;
        // Alone, the row's share is the whole: round(rows * sum / (columns * rows)).
        *alone++ = (divideColumns_(r) << 16) | (divideColumns_(g) << 8) | divideColumns_(b);
    }
}

bool AreaScaler::sameAsRowAbove(int y) const {
    if (y == 0) return false;
    const Coverage& c = rows_.cells[static_cast<std::size_t>(y)];
    const Coverage& above = rows_.cells[static_cast<std::size_t>(y) - 1];
    return c.first == above.first && c.weights == above.weights;
}

void AreaScaler::combine(int y, std::span<const WideRow* const> taps, std::uint32_t* out) const {
    const Coverage& c = rows_.cells[static_cast<std::size_t>(y)];
    // Channel i (0 red, 1 green, 2 blue) of output column x; a plain column's
    // sums are its colour's times the shares of a column, which add up to the total.
    const auto channel = [&](std::size_t x, int i) {
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < taps.size(); ++k) {
            const std::uint32_t plain = taps[k]->plain[x];
            const std::uint32_t part = plain != WideRow::kMixed ? columns_.total * Channel(plain, 16 - 8 * i)
                                                                : taps[k]->sums[3 * x + static_cast<std::size_t>(i)];
            sum += c.weights[k] * part;
        }
        return divide_(sum);
    };
    const auto mixed = [&](std::size_t x) { return (channel(x, 0) << 16) | (channel(x, 1) << 8) | channel(x, 2); };
    if (taps.size() == 1) {
        std::copy_n(taps[0]->alone.data(), width_, out);
        return;
    }
    for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
        const std::uint32_t same = taps[0]->plain[x];
        bool plain = same != WideRow::kMixed;
        for (std::size_t k = 1; k < taps.size() && plain; ++k) plain = taps[k]->plain[x] == same;
        out[x] = plain ? same : mixed(x);
    }
}

void AreaAverage(const pc::RgbFrame& frame, int width, int height, std::span<std::uint32_t> out) {
    const AreaScaler scaler(frame.width, frame.height, width, height);
    // Widened source rows are made as the output rows first need them and kept
    // in a ring of as many as one output row covers: the rows an output row
    // starts at only grow, so a slot is reused only once its row is behind.
    std::size_t slots = 1;
    for (int y = 0; y < height; ++y) slots = std::max(slots, static_cast<std::size_t>(scaler.rowCount(y)));
    std::vector<AreaScaler::WideRow> ring(slots, scaler.makeRow());
    std::vector<int> ringRow(slots, -1);
    const auto widened = [&](int y) -> const AreaScaler::WideRow& {
        const std::size_t slot = static_cast<std::size_t>(y) % slots;
        if (ringRow[slot] != y) {
            scaler.widen(&frame.pixels[static_cast<std::size_t>(y) * frame.width], ring[slot]);
            ringRow[slot] = y;
        }
        return ring[slot];
    };
    std::vector<const AreaScaler::WideRow*> taps;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = &out[static_cast<std::size_t>(y) * width];
        if (scaler.sameAsRowAbove(y)) {
            std::copy_n(row - width, width, row);  // covers the same source as the row above
            continue;
        }
        taps.clear();
        for (int k = 0; k < scaler.rowCount(y); ++k) taps.push_back(&widened(scaler.firstRow(y) + k));
        scaler.combine(y, taps, row);
    }
}

std::vector<std::uint32_t> AreaAverage(const pc::RgbFrame& frame, int width, int height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    AreaAverage(frame, width, height, out);
    return out;
}

}  // namespace host
