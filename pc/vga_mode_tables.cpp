#include "pc/vga_mode_tables.h"

namespace pc {
namespace {

// 80 x 25 text, 9 x 16 character cells, 720 x 400, colour addressing at 3Dxh.
constexpr VgaModeRegisters kMode03{
    .miscOutput = 0x67,
    .sequencer = {0x03, 0x00, 0x03, 0x00, 0x02},
    .crtc = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
             0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    .graphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    .attribute = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
                  0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
};

// 320 x 200 in 256 colours, chain-4, each line scanned twice.
constexpr VgaModeRegisters kMode13{
    .miscOutput = 0x63,
    .sequencer = {0x03, 0x01, 0x0F, 0x00, 0x0E},
    .crtc = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    .graphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    .attribute = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                  0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
};

// A hue circle of 24 steps from blue through magenta, red, yellow, green and
// cyan, between the component values `low` and `high`. The five levels split
// the range in quarters, halves rounded down.
void HueCircle(std::uint8_t low, std::uint8_t high, std::uint8_t* out) {
    std::array<std::uint8_t, 5> level{};
    for (int k = 0; k < 5; ++k) level[k] = static_cast<std::uint8_t>(low + ((high - low) * k * 2 + 3) / 8);
    // Which component rises (+) or falls (-) in each of the six sixths.
    struct Sixth {
        int component;
        bool rising;
    };
    constexpr std::array<Sixth, 6> kSixths{{{0, true}, {2, false}, {1, true}, {0, false}, {2, true}, {1, false}}};
    std::array<std::uint8_t, 3> rgb{low, low, high};
    int n = 0;
    for (const Sixth& s : kSixths) {
        for (int step = 0; step < 4; ++step) {
            for (int c = 0; c < 3; ++c) out[n * 3 + c] = rgb[c];
            ++n;
            rgb[s.component] = level[s.rising ? step + 1 : 3 - step];
        }
    }
}

}  // namespace

const VgaModeRegisters* ModeRegisters(std::uint8_t mode) {
    switch (mode) {
        case 0x03:
            return &kMode03;
        case 0x13:
            return &kMode13;
        default:
            return nullptr;
    }
}

std::array<std::uint8_t, 64 * 3> EgaPalette() {
    std::array<std::uint8_t, 64 * 3> p{};
    for (int i = 0; i < 64; ++i) {
        // Bits 2, 1, 0: red, green, blue at two thirds; bits 5, 4, 3: the same at one third.
        const auto component = [i](int high, int low) {
            return static_cast<std::uint8_t>(((i >> high) & 1) * 42 + ((i >> low) & 1) * 21);
        };
        p[i * 3 + 0] = component(2, 5);
        p[i * 3 + 1] = component(1, 4);
        p[i * 3 + 2] = component(0, 3);
    }
    return p;
}

std::array<std::uint8_t, 256 * 3> DefaultPalette256() {
    std::array<std::uint8_t, 256 * 3> p{};
    // The 16 colours of text mode: EGA entries 0-7 and 56-63, brown (20) for 6.
    const auto ega = EgaPalette();
    constexpr std::array<int, 16> kEgaIndex{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) p[i * 3 + c] = ega[kEgaIndex[i] * 3 + c];
    }
    constexpr std::array<std::uint8_t, 16> kGreys{0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) p[(16 + i) * 3 + c] = kGreys[i];
    }
    // Intensity high, medium, low; saturation high, medium, low within each.
    constexpr std::array<std::array<std::uint8_t, 2>, 9> kRanges{{
        {0, 63},
        {31, 63},
        {45, 63},
        {0, 28},
        {14, 28},
        {20, 28},
        {0, 16},
        {8, 16},
        {11, 16},
    }};
    for (int g = 0; g < 9; ++g) HueCircle(kRanges[g][0], kRanges[g][1], &p[(32 + g * 24) * 3]);
    return p;  // 248-255 stay black
}

}  // namespace pc
