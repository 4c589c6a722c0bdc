// Records of the intro's drawing: the off-screen page, the clip window and
// where each sprite of the three blocks begins.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace intro {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr std::size_t kPageBytes = std::size_t{kScreenWidth} * kScreenHeight;

// The page in which every frame is composed, laid out like the mode 13h
// frame buffer: pixel (x, y) at PageOffset(x, y).
using OffscreenPage = std::array<std::uint8_t, kPageBytes>;

constexpr int PageOffset(int x, int y) { return kScreenWidth * y + x; }

// Parameter block of FillRect (width, height) and CopyWindowToScreen (all
// four), set by the caller right before each call.
struct ClipWindow {
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
};

// A sprite is addressed by its first byte (width, height, rows of runs).
using SpritePointer = const std::uint8_t*;

constexpr std::size_t kScene1Sprites = 3;
constexpr std::size_t kScene2Sprites = 4;
constexpr std::size_t kGlyphCount = 28;

// The first byte of every sprite, found once at load by walking the blocks.
struct SpriteTable {
    std::array<SpritePointer, kScene1Sprites> block1{};
    std::array<SpritePointer, kScene2Sprites> block2{};
    std::array<SpritePointer, kGlyphCount> font{};  // glyph n at font[n - 1]
};

struct GraphicsState {
    OffscreenPage page{};
    ClipWindow clipWindow;
    SpriteTable sprites;
};

}  // namespace intro
