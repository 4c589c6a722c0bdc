/*
 * Turns the display's picture into a PNG, either at the fixed screenshot size or in the mode's own
 * pixels. For native size WritePicture() tries the palette form first; otherwise it renders into a
 * per-thread frame, and display size goes on to WriteScreenshot(), which scales by whole blocks or
 * by area averaging. The averaging runs in bands on helper threads while the calling thread
 * encodes, kept in step by one row counter per band. Failures travel as exceptions, which the
 * SaveScreenshot() overloads turn into false and a message.
 */
#include "host/capture/screenshot.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "host/capture/area_scaler.h"
#include "host/capture/captured_picture.h"
#include "lib/png/png_image.h"
#include "pc/vga_renderer.h"

namespace host {
namespace {

std::uint8_t Channel(std::uint32_t pixel, int shift) { return static_cast<std::uint8_t>(pixel >> shift); }

void NearestBlocks(const pc::RgbFrame& frame, int width, int height, std::span<std::uint32_t> out) {
    const int factor = width / frame.width;
    for (int y = 0; y < height; ++y) {
        // Integer division picks the source row: for 200 rows shown as 960, rows 0 to 4 use source
        // row 0 and row 5 uses source row 1, so a source row appears 4 or 5 times.
        const std::uint32_t* source = &frame.pixels[static_cast<std::size_t>(y * frame.height / height) * frame.width];
        std::uint32_t* row = &out[static_cast<std::size_t>(y) * width];
        if (y > 0 && source == &frame.pixels[static_cast<std::size_t>((y - 1) * frame.height / height) * frame.width]) {
            std::copy_n(row - width, width, row);  // the row above again
            continue;
        }
        // fill_n returns the position after the block, which moves row on; were width not a
        // multiple of the frame's, the right edge would stay unfilled.
        for (int x = 0; x < frame.width; ++x) row = std::fill_n(row, factor, source[x]);
    }
}

// A zero width is turned away before the modulo. 320 divides 1280, while 720 leaves 560 and goes
// to averaging; an output with fewer rows than the frame is averaged too, as nearest rows would
// drop some.
bool WholeFactor(const pc::RgbFrame& frame, int width, int height) {
    return frame.width > 0 && width % frame.width == 0 && height >= frame.height;
}

}  // namespace

void ScalePicture(const pc::RgbFrame& frame, int width, int height, std::span<std::uint32_t> out) {
    if (WholeFactor(frame, width, height)) {
        NearestBlocks(frame, width, height, out);
    } else {
        AreaAverage(frame, width, height, out);
    }
}

std::vector<std::uint32_t> ScalePicture(const pc::RgbFrame& frame, int width, int height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    ScalePicture(frame, width, height, out);
    return out;
}

namespace {

constexpr std::size_t kScreenshotPixels = std::size_t{kScreenshotWidth} * kScreenshotHeight;

// The picture at screenshot size, written while it is made, into this
// thread's buffer (made once, so later screenshots write into pages already
// there). An area average is made in bands by helper threads, on up to
// three more cores (the run waits while a screenshot is taken), and this one
// reads its rows in order as they are done, first for its colours, then to
// encode them: the scaling is mostly done while the encoding goes on.
void WriteScreenshot(const std::filesystem::path& file, const pc::RgbFrame& frame, xp::png::FileMode mode) {
    thread_local std::vector<std::uint32_t> scaled(kScreenshotPixels);
    if (WholeFactor(frame, kScreenshotWidth, kScreenshotHeight)) {
        ScalePicture(frame, kScreenshotWidth, kScreenshotHeight, scaled);
        xp::png::WritePixels(file, kScreenshotWidth, kScreenshotHeight, scaled, mode);
        return;
    }
    constexpr int kMostBands = 3;
    // Leaves one core for the encoding: 8 cores give 3 bands, 2 give 1, and an unknown count of 0
    // also gives 1.
    const int bands = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, kMostBands + 1u)) - 1;
    const auto rows = [bands](int b) {
        // Multiplying first makes neighbouring bands meet exactly: 3 bands cover rows 0 to 320,
        // 320 to 640 and 640 to 960, the end exclusive.
        return std::pair{b * kScreenshotHeight / bands, (b + 1) * kScreenshotHeight / bands};
    };
    std::array<std::atomic<int>, kMostBands> made{};  // each band's row after the last it has done
    for (int b = 0; b < bands; ++b) made[static_cast<std::size_t>(b)].store(rows(b).first);
    // Blocks until the first `count` rows are done. With 3 bands and a count of 400, band 0 must
    // reach 320 and band 1 must reach 400, while band 2 starts at 640 and is not waited for.
    const xp::png::RowsReady ready = [&](int count) {
        for (int b = 0; b < bands && rows(b).first < count; ++b) {
            std::atomic<int>& done = made[static_cast<std::size_t>(b)];
            const int needed = std::min(count, rows(b).second);
            // wait() returns once the value differs from `now`, which may be just one row further,
            // so the loop tests again; acquire keeps the pixel reads after the counter read.
            for (int now = done.load(std::memory_order_acquire); now < needed;
                 now = done.load(std::memory_order_acquire)) {
                done.wait(now, std::memory_order_acquire);
            }
        }
    };
    // Naming `scaled` inside a helper would reach that thread's own thread_local buffer, so the
    // span carries this one across.
    const std::span<std::uint32_t> out = scaled;  // this thread's, for the helpers
    // Declared after the counters, so the jthreads are joined before those go away, also when the
    // encoder throws.
    std::vector<std::jthread> helpers;
    for (int b = 0; b < bands; ++b) {
        const auto band = [&frame, out, &made, rows, b] {
            const auto [first, end] = rows(b);
            AreaAverage(frame, kScreenshotWidth, kScreenshotHeight, out, first, end,
                        &made[static_cast<std::size_t>(b)]);
        };
        try {
            helpers.emplace_back(band);
        } catch (const std::system_error&) {
            band();  // no thread to spare: this one makes it
        }
    }
    xp::png::WritePixels(file, kScreenshotWidth, kScreenshotHeight, scaled, mode, ready);
}

// This thread's picture to render the display into, made once.
pc::RgbFrame& RenderBuffer() {
    thread_local const std::unique_ptr<pc::RgbFrame> frame = std::make_unique<pc::RgbFrame>();
    return *frame;
}

}  // namespace

bool SaveScreenshot(const pc::RgbFrame& frame, const std::filesystem::path& file, std::string& error) {
    if (frame.width <= 0 || frame.height <= 0) {
        error = file.string() + ": the display shows no picture";
        return false;
    }
    try {
        WriteScreenshot(file, frame, xp::png::FileMode::Replace);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

namespace {

void PaletteImage(std::span<const std::uint8_t> indexes, std::span<const std::uint32_t, 256> colours,
                  xp::png::IndexedImage& image) {
    image.width = 320;
    image.height = 200;
    image.pixels.assign(indexes.begin(), indexes.end());
    image.palette.resize(256);
    for (std::size_t i = 0; i < 256; ++i) {
        // Colours are 0x00RRGGBB, so shifts of 16, 8 and 0 give red, green and blue: 0x00AA5500
        // becomes AA, 55, 00.
        image.palette[i] = {Channel(colours[i], 16), Channel(colours[i], 8), Channel(colours[i], 0)};
    }
}

}  // namespace

bool IndexedPicture(const pc::Vga& vga, xp::png::IndexedImage& image) {
    std::array<std::uint8_t, 320 * 200> indexes{};
    std::array<std::uint32_t, 256> colours{};
    if (!pc::RenderIndexed(vga, indexes, colours)) return false;
    PaletteImage(indexes, colours, image);
    return true;
}

void IndexedPicture(const CapturedPicture& picture, xp::png::IndexedImage& image) {
    PaletteImage(picture.indexes, picture.colours, image);
}

void WritePicture(const pc::Vga& vga, const std::filesystem::path& file, CaptureSize size, xp::png::FileMode mode) {
    if (size == CaptureSize::Native) {
        xp::png::IndexedImage image;
        if (IndexedPicture(vga, image)) {
            xp::png::WriteIndexed(file, image, mode);
            return;
        }
    }
    pc::RgbFrame& frame = RenderBuffer();
    vga.render(frame);
    if (size == CaptureSize::Native) {
        // Only the first width * height pixels belong to the picture, packed without gaps between
        // rows.
        const std::span<const std::uint32_t> pixels(frame.pixels.data(),
                                                    static_cast<std::size_t>(frame.width) * frame.height);
        xp::png::WritePixels(file, frame.width, frame.height, pixels, mode);
        return;
    }
    if (frame.width <= 0 || frame.height <= 0)
        throw std::runtime_error(file.string() + ": the display shows no picture");
    WriteScreenshot(file, frame, mode);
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
