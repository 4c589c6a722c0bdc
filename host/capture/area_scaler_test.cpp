#include "host/capture/area_scaler.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace host
