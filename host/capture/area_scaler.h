// Area averaging, the one picture scaler of the host: each output pixel is
// the mean of the source area it covers, counted in whole units (no share
// rounded) and rounded once to the nearest 8-bit value; an area of one colour
// keeps that colour exactly. Screenshots, frames and videos scale a whole
// picture with it (AreaAverage); the window row by row, redoing only the
// source rows that changed (host/window/picture_scaler.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/vga.h"

namespace host {

class AreaScaler {
public:
    // One source row widened to the output's columns: for each column its
    // weighted RGB sums, and the colour when every source pixel it covers has
    // the same one (most of a picture), which then needs no arithmetic.
    struct WideRow {
        static constexpr std::uint32_t kMixed = 0xFFFFFFFF;  // no 0x00RRGGBB colour
        std::vector<std::uint32_t> sums;
        std::vector<std::uint32_t> plain;
        std::vector<std::uint32_t> alone;  // the output row of an output row that covers only this one
    };

    // Source pixels of source width x height to width x height, each at least 1.
    AreaScaler(int sourceWidth, int sourceHeight, int width, int height);

    WideRow makeRow() const;
    void widen(const std::uint32_t* source, WideRow& row) const;

    // The source rows [firstRow(y), firstRow(y) + rowCount(y)) that output row y covers.
    int firstRow(int y) const { return rows_.cells[static_cast<std::size_t>(y)].first; }
    int rowCount(int y) const { return static_cast<int>(rows_.cells[static_cast<std::size_t>(y)].weights.size()); }
    // Output row y covers the same source rows with the same shares as the row above.
    bool sameAsRowAbove(int y) const;
    // Output row y (width pixels) from the widened rows it covers, in order;
    // equal source rows may be given as one widened row.
    void combine(int y, std::span<const WideRow* const> taps, std::uint32_t* out) const;

private:
    // The share of each source cell in each output cell along one axis, in
    // whole units: output cell i covers source [i * n / m, (i + 1) * n / m);
    // counted in steps of gcd(n, m) / m every overlap is a whole number and the
    // shares of one output cell add up to n / gcd(n, m).
    struct Coverage {
        int first = 0;
        std::vector<std::uint32_t> weights;
    };
    struct Axis {
        std::vector<Coverage> cells;
        std::uint32_t total = 0;  // the shares of one output cell add up to this
    };
    // The first `cells` output cells.
    static Axis Weights(int source, int target, int cells);

    // Exact round(n / d) for n <= 256 * d by one multiply and shift: with
    // 2^shift > 256 * d^2 the error of the reciprocal stays below 1 / d, the
    // least distance of n / d from the next whole number.
    class RoundedDivision {
    public:
        explicit RoundedDivision(std::uint64_t d);
        std::uint32_t operator()(std::uint32_t n) const {
            return static_cast<std::uint32_t>(((n + half_) * multiplier_) >> shift_);
        }

    private:
        std::uint64_t half_;
        int shift_ = 1;
        std::uint64_t multiplier_ = 0;
    };

    int width_;
    int period_;        // the output columns after which the columns' coverage repeats
    int periodSource_;  // the source pixels those cover
    Axis columns_;      // the first period_ output columns
    Axis rows_;
    RoundedDivision divide_;         // by the shares of an output pixel
    RoundedDivision divideColumns_;  // by the shares of an output column
};

// The whole picture at width x height, row-major 0x00RRGGBB.
std::vector<std::uint32_t> AreaAverage(const pc::RgbFrame& frame, int width, int height);
// The same into `out`, width * height pixels.
void AreaAverage(const pc::RgbFrame& frame, int width, int height, std::span<std::uint32_t> out);
// Only output rows [firstRow, endRow) of it, into the whole picture's `out`:
// bands of one picture can be made on several threads at once. With `made`,
// each row done is told there (the row after it, released), and waiters are
// woken every few rows and at the end.
void AreaAverage(const pc::RgbFrame& frame, int width, int height, std::span<std::uint32_t> out, int firstRow,
                 int endRow, std::atomic<int>* made = nullptr);

}  // namespace host
