#include "host/capture/area_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace host {
namespace {

// One row of grey levels, scaled along it.
std::vector<int> ScaledRow(const std::vector<int>& greys, int width) {
    auto frame = std::make_unique<pc::RgbFrame>();
    frame->width = static_cast<int>(greys.size());
    frame->height = 1;
    for (std::size_t i = 0; i < greys.size(); ++i) frame->pixels[i] = static_cast<std::uint32_t>(greys[i]) * 0x010101u;
    std::vector<int> out;
    for (const std::uint32_t pixel : AreaAverage(*frame, width, 1)) {
        EXPECT_EQ(pixel, (pixel & 0xFF) * 0x010101u) << "a grey stays grey";
        out.push_back(static_cast<int>(pixel & 0xFF));
    }
    return out;
}

TEST(AreaScaler, EachOutputPixelIsTheRoundedMeanOfItsArea) {
    const struct {
        std::vector<int> source;
        int width;
        std::vector<int> expected;
    } cases[] = {
        {{10, 200}, 4, {10, 10, 200, 200}},     // whole factor: plain enlargement
        {{0, 255, 0}, 2, {85, 85}},             // 1.5 pixels each: (0 + 127.5) / 1.5
        {{0, 1}, 1, {1}},                       // 0.5 rounds up
        {{0, 0, 255}, 1, {85}},                 // shrinking: every pixel counts
        {{255, 0, 0, 0, 0}, 2, {102, 0}},       // 2.5 pixels each: 255 / 2.5
        {{7, 7, 7, 7, 7, 7, 7}, 3, {7, 7, 7}},  // one colour stays exactly that colour
        {{0, 90}, 3, {0, 45, 90}},              // enlarging blends only at the edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaledRow(c.source, c.width), c.expected) << c.source.size() << " -> " << c.width;
}

TEST(AreaScaler, ShrinkingDropsNoPixel) {
    // A lone bright pixel anywhere in 720 still shows in 320, with its share of the light.
    for (int at = 0; at < 720; ++at) {
        std::vector<int> source(720, 0);
        source[static_cast<std::size_t>(at)] = 255;
        const std::vector<int> row = ScaledRow(source, 320);
        const int light = std::accumulate(row.begin(), row.end(), 0);
        EXPECT_NEAR(light, 255.0 * 320 / 720, 1.0) << "pixel " << at;
    }
}

// Output pixel (x, y) by the definition: the exact mean of the source area it
// covers, rounded half up.
std::uint32_t MeanOfArea(const pc::RgbFrame& frame, int width, int height, int x, int y) {
    const auto overlap = [](long begin, long end, long cellBegin, long cellEnd) {
        return std::max(0L, std::min(end, cellEnd) - std::max(begin, cellBegin));
    };
    std::uint64_t sums[3] = {};
    for (int sy = 0; sy < frame.height; ++sy) {
        const long h =
            overlap(long{y} * frame.height, long{y + 1} * frame.height, long{sy} * height, long{sy + 1} * height);
        for (int sx = 0; h > 0 && sx < frame.width; ++sx) {
            const long w =
                overlap(long{x} * frame.width, long{x + 1} * frame.width, long{sx} * width, long{sx + 1} * width);
            const std::uint32_t p = frame.pixels[static_cast<std::size_t>(sy) * frame.width + sx];
            for (int c = 0; c < 3; ++c) sums[c] += static_cast<std::uint64_t>(w * h) * ((p >> (16 - 8 * c)) & 0xFF);
        }
    }
    // An output pixel covers frame.width x frame.height of these units.
    const std::uint64_t d = static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height);
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out = out << 8 | static_cast<std::uint32_t>((2 * sums[c] + d) / (2 * d));
    return out;
}

// Pictures with runs of equal rows (scaled once each) and rows that differ,
// whole and in bands made apart: every pixel the mean of its area.
TEST(AreaScaler, WholeAndBandedPicturesAreTheMeanOfEachArea) {
    const struct {
        int sourceWidth, sourceHeight, width, height;
    } cases[] = {
        {720, 400, 1280, 960},  // the text picture as a screenshot
        {720, 400, 320, 200},   // shrinking: up to three rows and columns an output pixel
        {37, 23, 100, 61},      // sizes without a common factor, as a window may be
    };
    for (const auto& c : cases) {
        auto frame = std::make_unique<pc::RgbFrame>();
        frame->width = c.sourceWidth;
        frame->height = c.sourceHeight;
        for (int y = 0; y < c.sourceHeight; ++y) {
            const int band = y / 5;  // five equal rows, then five that change along the picture
            for (int x = 0; x < c.sourceWidth; ++x) {
                const int v = band % 2 == 0 ? band * 7 : x * 13 + y * 5;
                frame->pixels[static_cast<std::size_t>(y) * c.sourceWidth + x] =
                    static_cast<std::uint32_t>(((v * 3) & 0xFF) << 16 | ((v * 5) & 0xFF) << 8 | ((v + x) & 0xFF));
            }
        }
        const std::vector<std::uint32_t> whole = AreaAverage(*frame, c.width, c.height);
        std::vector<std::uint32_t> banded(whole.size());
        // Last band first: no band may take anything from the rows above it.
        for (const auto& [first, end] :
             {std::pair{c.height - 1, c.height}, {c.height / 3, c.height - 1}, {0, c.height / 3}})
            AreaAverage(*frame, c.width, c.height, banded, first, end);
        EXPECT_EQ(banded, whole) << c.sourceWidth << " -> " << c.width;
        int wrong = 0;
        for (int y = 0; y < c.height; y += 3) {
            for (int x = y % 7; x < c.width; x += 7) {
                const std::uint32_t expected = MeanOfArea(*frame, c.width, c.height, x, y);
                const std::uint32_t got = whole[static_cast<std::size_t>(y) * c.width + x];
                if (got != expected && ++wrong <= 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " != " << expected;
            }
        }
        EXPECT_EQ(wrong, 0) << c.sourceWidth << " -> " << c.width;
    }
}

}  // namespace
}  // namespace host
