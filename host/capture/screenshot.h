// Screenshots: what the display shows, as a 1280 x 960 (4:3) PNG.
//
// Mode 13h (320 x 200) is widened 4 times and its rows repeated to 960 by
// taking the nearest row (4.8 lines each), so every pixel stays a sharp block.
// The 720 x 400 text picture is resampled by area averaging: each output
// pixel is the mean of the source area it covers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "lib/png/png_image.h"
#include "pc/vga.h"

namespace host {

constexpr int kScreenshotWidth = 1280;
constexpr int kScreenshotHeight = 960;

// The picture at any size (kScreenshotWidth x kScreenshotHeight for
// screenshots) as row-major 0x00RRGGBB pixels: whole-factor widening with
// nearest rows when the width is a multiple, else area averaging.
std::vector<std::uint32_t> ScalePicture(const pc::RgbFrame& frame, int width, int height);
// The same into `out`, width * height pixels.
void ScalePicture(const pc::RgbFrame& frame, int width, int height, std::span<std::uint32_t> out);

// Mode 13h at its own size as a palette image; false in text mode.
bool IndexedPicture(const pc::Vga& vga, xp::png::IndexedImage& image);
// The same of a captured mode 13h picture.
struct CapturedPicture;
void IndexedPicture(const CapturedPicture& picture, xp::png::IndexedImage& image);

// --capture-size: the screenshots' 1280 x 960, or the mode's own pixels
// (mode 13h: 320 x 200 with its 256-entry palette, one byte per pixel, the
// frame buffer's indexes as they are; text: the 720 x 400 picture).
enum class CaptureSize { Display, Native };

// The palette entry of a PNG for a colour the display shows: the DAC's 6-bit
// components scaled to 8 bits as the display does, (v << 2) | (v >> 4).
// Writes `vga`'s picture now at that size; throws on failure.
void WritePicture(const pc::Vga& vga, const std::filesystem::path& file, CaptureSize size,
                  xp::png::FileMode mode = xp::png::FileMode::Replace);

// Renders `vga` now and writes the PNG; false with `error` set on failure.
bool SaveScreenshot(const pc::Vga& vga, const std::filesystem::path& file, std::string& error,
                    CaptureSize size = CaptureSize::Display);
bool SaveScreenshot(const pc::RgbFrame& frame, const std::filesystem::path& file, std::string& error);

}  // namespace host
