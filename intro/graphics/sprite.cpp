#include "intro/graphics/sprite.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace intro {
namespace {

enum RunCode : std::uint8_t { kSkip = 0, kLiteral = 1, kRepeat = 2 };

const std::uint8_t* SkipRow(const std::uint8_t* run, int width) {
    for (int column = 0; column < width;) {
        const std::uint8_t code = run[0];
        const int count = run[1];
        run += 2;
        if (code == kLiteral) run += count;
        if (code == kRepeat) run += 1;
        column += count;
    }
    return run;
}

std::size_t BytesBetween(const std::uint8_t* from, const std::uint8_t* to) { return static_cast<std::size_t>(to - from); }

}  // namespace

void DrawSprite(pc::Machine& machine, OffscreenPage& page, SpritePointer sprite, std::int16_t x, std::int16_t y) {
    const int width = sprite[0];
    const int height = sprite[1];
    // The scenes place their pictures wholly on screen. One that would not
    // fit is not drawn rather than written past the page.
    if (x < 0 || y < 0 || x + width > kScreenWidth || y + height > kScreenHeight) return;

    const std::uint8_t* run = sprite + 2;
    int destination = PageOffset(x, y);
    std::size_t written = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width;) {
            const std::uint8_t code = run[0];
            const int count = run[1];
            run += 2;
            if (code == kLiteral) {
                std::memcpy(&page[destination], run, static_cast<std::size_t>(count));
                run += count;
                written += static_cast<std::size_t>(count);
            } else if (code == kRepeat) {
                std::memset(&page[destination], run[0], static_cast<std::size_t>(count));
                run += 1;
                written += static_cast<std::size_t>(count);
            }
            destination += count;
            column += count;
        }
        destination += kScreenWidth - width;
    }
    machine.chargeMemory(BytesBetween(sprite, run) + written);
}

void DrawSpriteClipped(pc::Machine& machine, OffscreenPage& page, SpritePointer sprite, std::int16_t x,
                       std::int16_t y) {
    const int width = sprite[0];
    const int height = sprite[1];
    if (y + height - 1 < 0 || x + width < 0 || x > kScreenWidth - 1 || y > kScreenHeight - 1) return;

    const std::uint8_t* run = sprite + 2;
    int row = 0;
    for (; y + row < 0; ++row) run = SkipRow(run, width);  // above the top edge
    // The horizontal clip, decided once: sprite columns [firstVisible, endVisible) are on screen.
    const int firstVisible = x < 0 ? -x : 0;
    const int endVisible = x + width - 1 > kScreenWidth - 1 ? kScreenWidth - x : width;
    // Rows from the bottom edge on are not drawn (the scroller keeps its glyphs above it).
    const int endRow = std::min(height, kScreenHeight - y);

    int destination = PageOffset(x, y + row);
    for (; row < endRow; ++row) {
        for (int column = 0; column < width;) {
            const std::uint8_t code = run[0];
            const int count = run[1];
            run += 2;
            const int from = std::max(column, firstVisible);
            const int to = std::min(column + count, endVisible);
            const int visible = std::max(0, to - from);
            if (code == kLiteral) {
                if (visible > 0) {
                    std::memcpy(&page[destination + from - column], run + (from - column), static_cast<std::size_t>(visible));
                }
                run += count;
            } else if (code == kRepeat) {
                if (visible > 0) std::memset(&page[destination + from - column], run[0], static_cast<std::size_t>(visible));
                run += 1;
            }
            destination += count;
            column += count;
        }
        destination += kScreenWidth - width;
    }
    // Byte by byte: every data byte of the sprite goes through the loop.
    machine.chargeByteLoop(BytesBetween(sprite, run));
}

std::size_t SpriteLength(SpritePointer sprite) {
    const int width = sprite[0];
    const int height = sprite[1];
    const std::uint8_t* run = sprite + 2;
    for (int row = 0; row < height; ++row) run = SkipRow(run, width);
    return BytesBetween(sprite, run);
}

}  // namespace intro
