/*
 * Checks the scaling against values worked out by formula, and saved PNG files by reading them
 * back. The block and averaging cases look at scaled pixels directly; the file cases go through
 * SaveScreenshot() and then decode with libpng or read the header bytes. File names carry the
 * process id, so test processes running side by side do not overwrite each other's files.
 */
#include "host/capture/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace host {
namespace {

std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * kScreenshotWidth + x];
}

std::vector<std::uint32_t> ScaleForScreenshot(const pc::RgbFrame& frame) {
    return ScalePicture(frame, kScreenshotWidth, kScreenshotHeight);
}

TEST(Screenshot, Mode13hPixelsBecomeSharpBlocksWithNearestRows) {
    auto frame = std::make_unique<pc::RgbFrame>();
    frame->width = 320;
    frame->height = 200;
    for (int y = 0; y < 200; ++y) {
        // Each pixel holds its own coordinates, x from bit 12 up and y below, so a wrong source
        // pixel shows in the value; y is at most 199 and does not reach the x bits.
        for (int x = 0; x < 320; ++x)
            frame->pixels[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint32_t>((x << 12) | y);
    }
    const std::vector<std::uint32_t> rgb = ScaleForScreenshot(*frame);
    ASSERT_EQ(rgb.size(), 1280u * 960);
    // The points include both sides of block edges: row 479 maps to source row 99 and row 480 to
    // 100; x 3 is in source column 0 and x 4 in column 1.
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 4}, {4, 5}, {1279, 959}, {640, 479}, {641, 480}, {17, 23}}) {
        const std::uint32_t expected = static_cast<std::uint32_t>(((x / 4) << 12) | (y * 200 / 960));
        EXPECT_EQ(At(rgb, x, y), expected) << x << "," << y;
    }
}

TEST(Screenshot, TextPictureIsAreaAveraged) {
    auto frame = std::make_unique<pc::RgbFrame>();
    frame->width = 720;
    frame->height = 400;
    // Top half: left white, right black. Bottom half: one-pixel stripes.
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 720; ++x) {
            // Even columns are white from row 200 down; output row 800, checked below, falls at
            // source row 333, among the stripes.
            const bool white = y < 200 ? x < 360 : (x % 2 == 0);
            frame->pixels[static_cast<std::size_t>(y * 720 + x)] = white ? 0xFFFFFF : 0x000000;
        }
    }
    const std::vector<std::uint32_t> rgb = ScaleForScreenshot(*frame);
    EXPECT_EQ(At(rgb, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(At(rgb, 1270, 10), 0x000000u);
    // Each output pixel covers 0.5625 source columns: one straddling two
    // stripes mixes them by the areas it covers (0.4375 white, 0.125 black).
    EXPECT_EQ(At(rgb, 1, 800), 0xC6C6C6u);
    // The stripes keep their brightness on average: half white.
    long sum = 0;
    for (int x = 0; x < kScreenshotWidth; ++x) sum += At(rgb, x, 800) >> 16;
    EXPECT_NEAR(static_cast<double>(sum) / kScreenshotWidth, 127.5, 1.0);
}

// The text picture's screenshot, made in bands on helper threads while it is
// encoded, holds exactly the scaled picture: of few colours (a palette PNG)
// and of many (truecolour).
TEST(Screenshot, TextPictureFileHoldsTheScaledPicture) {
    for (const bool manyColours : {false, true}) {
        auto frame = std::make_unique<pc::RgbFrame>();
        frame->width = 720;
        frame->height = 400;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 720; ++x) {
                const bool ink = (x / 3 + y / 2) % 3 == 0 && y % 16 < 12;  // glyph-like strokes, blank scan lines
                // With many colours, red reaches 79 * 3 = 237 and green 24 * 10 = 240, so neither
                // spills into the next byte, and the 80 x 25 combinations exceed a 256-entry
                // palette.
                const std::uint32_t colour =
                    manyColours ? static_cast<std::uint32_t>((x / 9 * 3) << 16 | (y / 16 * 10) << 8 | 0x40) : 0xAAAAAAu;
                frame->pixels[static_cast<std::size_t>(y * 720 + x)] = ink ? colour : 0x0000AAu;
            }
        }
        const auto file = std::filesystem::temp_directory_path() /
            ("xp_text_shot_" + std::to_string(::getpid()) + (manyColours ? "_many" : "_few") + ".png");
        std::string error;
        ASSERT_TRUE(SaveScreenshot(*frame, file, error)) << error;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
        // Asked before `format` is overwritten with the wanted layout: a colour map here shows
        // that the file was written as a palette PNG.
        EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0, !manyColours);
        image.format = PNG_FORMAT_BGRA;  // one 0xAARRGGBB word per pixel on little-endian hosts
        std::vector<std::uint32_t> back(std::size_t{kScreenshotWidth} * kScreenshotHeight);
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
        std::filesystem::remove(file);
        // libpng gives opaque pixels an alpha of 0xFF, while ScalePicture() leaves the top byte
        // zero, so it is masked off.
        for (std::uint32_t& p : back) p &= 0xFFFFFF;
        EXPECT_TRUE(back == ScaleForScreenshot(*frame)) << (manyColours ? "many colours" : "few colours");
    }
}

TEST(Screenshot, WritesA1280x960Png) {
    auto frame = std::make_unique<pc::RgbFrame>();
    frame->width = 320;
    frame->height = 200;
    const auto file = std::filesystem::temp_directory_path() / ("xp_shot_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(SaveScreenshot(*frame, file, error)) << error;
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    std::filesystem::remove(file);
    EXPECT_EQ(header[1], 'P');
    // A PNG holds width and height as big-endian words at bytes 16 and 20: 1280 arrives as 00 00
    // 05 00 and 960 as 00 00 03 C0.
    EXPECT_EQ((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19], 1280);
    EXPECT_EQ((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23], 960);

    // SaveScreenshot() refuses a frame without width before it opens a file, so nothing is left to
    // remove.
    frame->width = 0;
    EXPECT_FALSE(SaveScreenshot(*frame, file, error));
}

}  // namespace
}  // namespace host
