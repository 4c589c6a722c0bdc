#include "host/screenshot.h"

#include <memory>

#include "lib/png/png_image.h"

namespace host {
namespace {

constexpr std::size_t kOutputPixels = std::size_t{kScreenshotWidth} * kScreenshotHeight;

std::uint8_t Channel(std::uint32_t pixel, int shift) { return static_cast<std::uint8_t>(pixel >> shift); }

void PutPixel(std::vector<std::uint8_t>& rgb, std::size_t index, std::uint32_t pixel) {
    rgb[3 * index] = Channel(pixel, 16);
    rgb[3 * index + 1] = Channel(pixel, 8);
    rgb[3 * index + 2] = Channel(pixel, 0);
}

std::vector<std::uint8_t> NearestBlocks(const pc::RgbFrame& frame) {
    std::vector<std::uint8_t> rgb(3 * kOutputPixels);
    for (int y = 0; y < kScreenshotHeight; ++y) {
        const int sy = y * frame.height / kScreenshotHeight;
        for (int x = 0; x < kScreenshotWidth; ++x) {
            const int sx = x * frame.width / kScreenshotWidth;
            PutPixel(rgb, static_cast<std::size_t>(y) * kScreenshotWidth + x,
                     frame.pixels[static_cast<std::size_t>(sy) * frame.width + sx]);
        }
    }
    return rgb;
}

// The share of each source cell in each output cell along one axis: output
// cell i covers source [i * n / m, (i + 1) * n / m).
struct Coverage {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Coverage> AreaWeights(int source, int target) {
    std::vector<Coverage> result(static_cast<std::size_t>(target));
    const double step = static_cast<double>(source) / target;
    for (int i = 0; i < target; ++i) {
        const double begin = i * step, end = (i + 1) * step;
        Coverage& c = result[static_cast<std::size_t>(i)];
        c.first = static_cast<int>(begin);
        for (int s = c.first; s < source && s < end; ++s) {
            const double lo = s > begin ? s : begin;
            const double hi = s + 1 < end ? s + 1 : end;
            c.weights.push_back((hi - lo) / step);
        }
    }
    return result;
}

std::vector<std::uint8_t> AreaAverage(const pc::RgbFrame& frame) {
    const std::vector<Coverage> columns = AreaWeights(frame.width, kScreenshotWidth);
    const std::vector<Coverage> rows = AreaWeights(frame.height, kScreenshotHeight);
    // Horizontal pass: frame.height rows of kScreenshotWidth RGB values.
    std::vector<double> wide(static_cast<std::size_t>(frame.height) * kScreenshotWidth * 3);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < kScreenshotWidth; ++x) {
            const Coverage& c = columns[static_cast<std::size_t>(x)];
            double sum[3] = {};
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.width + c.first + k];
                for (int ch = 0; ch < 3; ++ch) sum[ch] += c.weights[k] * Channel(p, 16 - 8 * ch);
            }
            for (int ch = 0; ch < 3; ++ch) wide[(static_cast<std::size_t>(y) * kScreenshotWidth + x) * 3 + ch] = sum[ch];
        }
    }
    std::vector<std::uint8_t> rgb(3 * kOutputPixels);
    for (int y = 0; y < kScreenshotHeight; ++y) {
        const Coverage& c = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < kScreenshotWidth; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                double sum = 0;
                for (std::size_t k = 0; k < c.weights.size(); ++k) {
                    sum += c.weights[k] * wide[((c.first + k) * kScreenshotWidth + x) * 3 + ch];
                }
                const double v = sum + 0.5;
                rgb[(static_cast<std::size_t>(y) * kScreenshotWidth + x) * 3 + ch] =
                    static_cast<std::uint8_t>(v >= 255 ? 255 : v);
            }
        }
    }
    return rgb;
}

}  // namespace

std::vector<std::uint8_t> ScaleForScreenshot(const pc::RgbFrame& frame) {
    if (frame.width > 0 && kScreenshotWidth % frame.width == 0) return NearestBlocks(frame);
    return AreaAverage(frame);
}

bool SaveScreenshot(const pc::RgbFrame& frame, const std::filesystem::path& file, std::string& error) {
    if (frame.width <= 0 || frame.height <= 0) {
        error = file.string() + ": the display shows no picture";
        return false;
    }
    try {
        xp::png::WriteRgb(file, kScreenshotWidth, kScreenshotHeight, ScaleForScreenshot(frame));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool SaveScreenshot(const pc::Vga& vga, const std::filesystem::path& file, std::string& error) {
    const auto frame = std::make_unique<pc::RgbFrame>();
    vga.render(*frame);
    return SaveScreenshot(*frame, file, error);
}

}  // namespace host
