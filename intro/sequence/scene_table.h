// The two scenes: their text sections, pictures and how they end. Everything
// else about a scene (strip geometry, frame) is the same for both.
#pragma once

#include <array>
#include <cstdint>

namespace intro {

// A picture of the scene's own sprite block (sprite numbers count from 1).
struct PicturePlacement {
    std::uint8_t sprite = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct Scene {
    std::uint8_t spriteBlock = 0;  // 1 or 2
    std::uint16_t sectionStart = 0;
    std::uint16_t sectionLength = 0;
    std::array<PicturePlacement, 2> backgrounds;  // drawn once, in this order
    std::uint8_t overlayCount = 0;
    std::array<PicturePlacement, 2> overlays;  // drawn every frame after the text
    bool endsOnWrap = false;                   // the frame on which the text wrapped ends the scene
};

inline constexpr Scene kScene1{
    .spriteBlock = 1,
    .sectionStart = 0,
    .sectionLength = 307,
    .backgrounds = {{{2, 0, 0}, {3, 160, 0}}},
    .overlayCount = 1,
    .overlays = {{{1, 230, 150}, {}}},
    .endsOnWrap = true,
};

inline constexpr Scene kScene2{
    .spriteBlock = 2,
    .sectionStart = 307,
    .sectionLength = 490,
    .backgrounds = {{{1, 0, 0}, {2, 158, 0}}},
    .overlayCount = 2,
    .overlays = {{{3, 0, 150}, {4, 158, 150}}},
    .endsOnWrap = false,
};

// Strip geometry, the same in both scenes.
constexpr std::int16_t kStripTop = 150;  // cleared every frame: rows 150-199
constexpr std::int16_t kStripHeight = 50;
constexpr std::int16_t kGlyphTop = 149;  // glyphs are 50 rows high
constexpr std::int16_t kCopyTop = 148;   // copied every frame: rows 148-199
constexpr std::int16_t kCopyHeight = 52;

}  // namespace intro
