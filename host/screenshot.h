// Screenshots: what the display shows, as a 1280 x 960 (4:3) PNG.
//
// Mode 13h (320 x 200) is widened 4 times and its rows repeated to 960 by
// taking the nearest row (4.8 lines each), so every pixel stays a sharp block.
// The 720 x 400 text picture is resampled by area averaging: each output
// pixel is the mean of the source area it covers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/vga.h"

namespace host {

constexpr int kScreenshotWidth = 1280;
constexpr int kScreenshotHeight = 960;

// Row-major RGB triples, kScreenshotWidth x kScreenshotHeight.
std::vector<std::uint8_t> ScaleForScreenshot(const pc::RgbFrame& frame);

// Renders `vga` now and writes the PNG; false with `error` set on failure.
bool SaveScreenshot(const pc::Vga& vga, const std::filesystem::path& file, std::string& error);
bool SaveScreenshot(const pc::RgbFrame& frame, const std::filesystem::path& file, std::string& error);

}  // namespace host
