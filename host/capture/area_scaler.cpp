#include "host/capture/area_scaler.h"

#include <algorithm>
#include <numeric>

namespace host {
namespace {

std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// A reader waiting for rows is woken after this many more, not after each.
constexpr int kRowsPerWake = 32;

}  // namespace

AreaScaler::Axis AreaScaler::Weights(int source, int target, int cells) {
    const int unit = std::gcd(source, target);
    Axis axis{std::vector<Coverage>(static_cast<std::size_t>(cells)), static_cast<std::uint32_t>(source / unit)};
    for (int i = 0; i < cells; ++i) {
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
      period_(width / std::gcd(sourceWidth, width)),
      periodSource_(sourceWidth / std::gcd(sourceWidth, width)),
      columns_(Weights(sourceWidth, width, period_)),
      rows_(Weights(sourceHeight, height, height)),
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
    // The columns repeat their coverage every period_ columns, periodSource_ source pixels on.
    for (int x = 0; x < width_; x += period_, source += periodSource_) {
        for (const Coverage& c : columns_.cells) {
            const std::uint32_t* covered = source + c.first;
            const std::size_t count = c.weights.size();
            std::uint32_t same = covered[0];
            for (std::size_t k = 1; k < count; ++k) {
                if (covered[k] != same) same = WideRow::kMixed;
            }
            *plain++ = same;
            if (same != WideRow::kMixed) {  // the shares of a column add up to the total
                *alone++ = same;
                *sums++ = columns_.total * Channel(same, 16);
                *sums++ = columns_.total * Channel(same, 8);
                *sums++ = columns_.total * Channel(same, 0);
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
}

bool AreaScaler::sameAsRowAbove(int y) const {
    if (y == 0) return false;
    const Coverage& c = rows_.cells[static_cast<std::size_t>(y)];
    const Coverage& above = rows_.cells[static_cast<std::size_t>(y) - 1];
    return c.first == above.first && c.weights == above.weights;
}

void AreaScaler::combine(int y, std::span<const WideRow* const> taps, std::uint32_t* out) const {
    // One row's sums times shares that add up to the total of a row: that row alone.
    if (std::all_of(taps.begin(), taps.end(), [&](const WideRow* tap) { return tap == taps[0]; })) {
        std::copy_n(taps[0]->alone.data(), width_, out);
        return;
    }
    const Coverage& c = rows_.cells[static_cast<std::size_t>(y)];
    for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
        const std::uint32_t same = taps[0]->plain[x];
        bool plain = same != WideRow::kMixed;
        for (std::size_t k = 1; k < taps.size() && plain; ++k) plain = taps[k]->plain[x] == same;
        if (plain) {
            out[x] = same;
            continue;
        }
        std::uint32_t r = 0, g = 0, b = 0;
        for (std::size_t k = 0; k < taps.size(); ++k) {
            const std::uint32_t* sums = &taps[k]->sums[3 * x];
            r += c.weights[k] * sums[0];
            g += c.weights[k] * sums[1];
            b += c.weights[k] * sums[2];
        }
        out[x] = (divide_(r) << 16) | (divide_(g) << 8) | divide_(b);
    }
}

void AreaAverage(const pc::RgbFrame& frame, int width, int height, std::span<std::uint32_t> out) {
    AreaAverage(frame, width, height, out, 0, height);
}

void AreaAverage(const pc::RgbFrame& frame, int width, int height, std::span<std::uint32_t> out, int firstRow,
                 int endRow, std::atomic<int>* made) {
    if (firstRow >= endRow) return;
    const AreaScaler scaler(frame.width, frame.height, width, height);
    const auto sourceRow = [&](int y) { return &frame.pixels[static_cast<std::size_t>(y) * frame.width]; };
    // Each source row the band covers stands for the run of equal rows it is
    // in by the run's first row (a text screen's blank scan lines, a still
    // background), and each run is widened once.
    const int sourceBegin = scaler.firstRow(firstRow);
    const int sourceEnd = scaler.firstRow(endRow - 1) + scaler.rowCount(endRow - 1);
    std::vector<int> run(static_cast<std::size_t>(frame.height));
    for (int y = sourceBegin; y < sourceEnd; ++y) {
        const bool same = y > sourceBegin && std::equal(sourceRow(y), sourceRow(y) + frame.width, sourceRow(y - 1));
        run[static_cast<std::size_t>(y)] = same ? run[static_cast<std::size_t>(y) - 1] : y;
    }
    // Widened runs are kept for one more than an output row covers; the one
    // least recently used makes room, never one the current output row uses.
    std::size_t slots = 1;
    for (int y = firstRow; y < endRow; ++y) slots = std::max(slots, static_cast<std::size_t>(scaler.rowCount(y)) + 1);
    std::vector<AreaScaler::WideRow> cache(slots, scaler.makeRow());
    std::vector<int> cachedRun(slots, -1), lastUse(slots, -1);
    const auto widened = [&](int y, int user) -> const AreaScaler::WideRow* {
        const int first = run[static_cast<std::size_t>(y)];
        std::size_t slot = 0;
        for (std::size_t i = 0; i < slots; ++i) {
            if (cachedRun[i] == first) {
                slot = i;
                break;
            }
            if (lastUse[i] < lastUse[slot]) slot = i;
        }
        if (cachedRun[slot] != first) {
            scaler.widen(sourceRow(first), cache[slot]);
            cachedRun[slot] = first;
        }
        lastUse[slot] = user;
        return &cache[slot];
    };
    std::vector<const AreaScaler::WideRow*> taps;
    for (int y = firstRow; y < endRow; ++y) {
        std::uint32_t* row = &out[static_cast<std::size_t>(y) * width];
        if (y > firstRow && scaler.sameAsRowAbove(y)) {
            std::copy_n(row - width, width, row);  // covers the same source as the row above
        } else {
            taps.clear();
            for (int k = 0; k < scaler.rowCount(y); ++k) taps.push_back(widened(scaler.firstRow(y) + k, y));
            scaler.combine(y, taps, row);
        }
        if (made != nullptr) {
            made->store(y + 1, std::memory_order_release);
            if ((y + 1 - firstRow) % kRowsPerWake == 0 || y + 1 == endRow) made->notify_all();
        }
    }
}

std::vector<std::uint32_t> AreaAverage(const pc::RgbFrame& frame, int width, int height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    AreaAverage(frame, width, height, out);
    return out;
}

}  // namespace host
