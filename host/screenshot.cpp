#include "host/screenshot.h"

#include <array>
#include <memory>
#include <stdexcept>

#include "lib/png/png_image.h"
#include "pc/vga_renderer.h"

namespace host {
namespace {

std::uint8_t Channel(std::uint32_t pixel, int shift) { return static_cast<std::uint8_t>(pixel >> shift); }

void PutPixel(std::vector<std::uint8_t>& rgb, std::size_t index, std::uint32_t pixel) {
    rgb[3 * index] = Channel(pixel, 16);
    rgb[3 * index + 1] = Channel(pixel, 8);
    rgb[3 * index + 2] = Channel(pixel, 0);
}

std::vector<std::uint32_t> NearestBlocks(const pc::RgbFrame& frame, int width, int height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int sy = y * frame.height / height;
        for (int x = 0; x < width; ++x) {
            const int sx = x * frame.width / width;
            out[static_cast<std::size_t>(y) * width + x] = frame.pixels[static_cast<std::size_t>(sy) * frame.width + sx];
        }
    }
    return out;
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

std::vector<std::uint32_t> AreaAverage(const pc::RgbFrame& frame, int width, int height) {
    const std::vector<Coverage> columns = AreaWeights(frame.width, width);
    const std::vector<Coverage> rows = AreaWeights(frame.height, height);
    // Horizontal pass: frame.height rows of `width` RGB values.
    std::vector<double> wide(static_cast<std::size_t>(frame.height) * width * 3);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Coverage& c = columns[static_cast<std::size_t>(x)];
            double sum[3] = {};
            for (std::size_t k = 0; k < c.weights.size(); ++k) {
                const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.width + c.first + k];
                for (int ch = 0; ch < 3; ++ch) sum[ch] += c.weights[k] * Channel(p, 16 - 8 * ch);
            }
            for (int ch = 0; ch < 3; ++ch) wide[(static_cast<std::size_t>(y) * width + x) * 3 + ch] = sum[ch];
        }
    }
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const Coverage& c = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            for (int ch = 0; ch < 3; ++ch) {
                double sum = 0;
                for (std::size_t k = 0; k < c.weights.size(); ++k) {
                    sum += c.weights[k] * wide[((c.first + k) * width + x) * 3 + ch];
                }
                const double v = sum + 0.5;
                pixel |= std::uint32_t{static_cast<std::uint8_t>(v >= 255 ? 255 : v)} << (16 - 8 * ch);
            }
            out[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint32_t> ScalePicture(const pc::RgbFrame& frame, int width, int height) {
    if (frame.width > 0 && width % frame.width == 0 && height >= frame.height) return NearestBlocks(frame, width, height);
    return AreaAverage(frame, width, height);
}

std::vector<std::uint8_t> ToRgbTriples(std::span<const std::uint32_t> pixels) {
    std::vector<std::uint8_t> rgb(3 * pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) PutPixel(rgb, i, pixels[i]);
    return rgb;
}

std::vector<std::uint8_t> ScaleForScreenshot(const pc::RgbFrame& frame) {
    return ToRgbTriples(ScalePicture(frame, kScreenshotWidth, kScreenshotHeight));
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

void WritePicture(const pc::Vga& vga, const std::filesystem::path& file, CaptureSize size) {
    if (size == CaptureSize::Native) {
        xp::png::IndexedImage image;
        if (IndexedPicture(vga, image)) {
            xp::png::WriteIndexed(file, image);
            return;
        }
    }
    const auto frame = std::make_unique<pc::RgbFrame>();
    vga.render(*frame);
    if (size == CaptureSize::Native) {
        const std::span<const std::uint32_t> pixels(frame->pixels.data(), static_cast<std::size_t>(frame->width) * frame->height);
        xp::png::WriteRgb(file, frame->width, frame->height, ToRgbTriples(pixels));
        return;
    }
    std::string error;
    if (!SaveScreenshot(*frame, file, error)) throw std::runtime_error(error);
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
