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

std::size_t BytesBetween(const std::uint8_t* from, const std::uint8_t* to) {
    return static_cast<std::size_t>(to - from);
}

// Runs are a few bytes long: two overlapping fixed-size moves cover any
// length up to 16 without a call into the general memcpy/memset.
void CopyRun(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
    if (count >= 8 && count <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4 && count < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count < 4) {
        for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, count);
    }
}

void FillRun(std::uint8_t* to, std::uint8_t value, std::size_t count) {
    if (count >= 8 && count <= 16) {
        const std::uint64_t pattern = 0x0101010101010101ull * value;
        std::memcpy(to, &pattern, 8);
        std::memcpy(to + count - 8, &pattern, 8);
    } else if (count < 8) {
        for (std::size_t i = 0; i < count; ++i) to[i] = value;
    } else {
        std::memset(to, value, count);
    }
}

// Rows of skip, literal and repeat runs onto the page from `destination`
// on, nothing clipped; returns the end of the sprite's data and adds the
// bytes stored to `written`.
const std::uint8_t* DrawRows(std::uint8_t* destination, const std::uint8_t* run, int width, int height,
                             std::size_t& written) {
    for (int row = 0; row < height; ++row) {
        std::uint8_t* to = destination;
        for (int column = 0; column < width;) {
            const std::uint8_t code = run[0];
            const int count = run[1];
            run += 2;
            if (code == kLiteral) {
                CopyRun(to, run, static_cast<std::size_t>(count));
                run += count;
                written += static_cast<std::size_t>(count);
            } else if (code == kRepeat) {
                FillRun(to, run[0], static_cast<std::size_t>(count));
                run += 1;
                written += static_cast<std::size_t>(count);
            }
            to += count;
            column += count;
        }
        destination += kScreenWidth;
    }
    return run;
}

}  // namespace

void DrawSprite(pc::Machine& machine, OffscreenPage& page, SpritePointer sprite, std::int16_t x, std::int16_t y) {
    const int width = sprite[0];
    const int height = sprite[1];
    // The scenes place their pictures wholly on screen. One that would not
    // fit is not drawn rather than written past the page.
    if (x < 0 || y < 0 || x + width > kScreenWidth || y + height > kScreenHeight) return;

    std::size_t written = 0;
    const std::uint8_t* end = DrawRows(&page[PageOffset(x, y)], sprite + 2, width, height, written);
    machine.chargeMemory(BytesBetween(sprite, end) + written);
}

void DrawSpriteClipped(pc::Machine& machine, OffscreenPage& page, SpritePointer sprite, std::int16_t x,
                       std::int16_t y) {
    const int width = sprite[0];
    const int height = sprite[1];
    if (y + height - 1 < 0 || x + width < 0 || x > kScreenWidth - 1 || y > kScreenHeight - 1) return;

    if (x >= 0 && y >= 0 && x + width <= kScreenWidth && y + height <= kScreenHeight) {
        // Wholly on screen (most glyphs): the unclipped row loop, the same charge.
        std::size_t written = 0;
        const std::uint8_t* end = DrawRows(&page[PageOffset(x, y)], sprite + 2, width, height, written);
        machine.chargeByteLoop(BytesBetween(sprite, end));
        return;
    }

    const std::uint8_t* run = sprite + 2;
    int row = 0;
    for (; y + row < 0; ++row) run = SkipRow(run, width);  // above the top edge
    // The horizontal clip, decided once: sprite columns [firstVisible, endVisible) are on screen.
    const int firstVisible = x < 0 ? -x : 0;
    const int endVisible = x + width - 1 > kScreenWidth - 1 ? kScreenWidth - x : width;
    // Rows from the bottom edge on are not drawn (the scroll line keeps its glyphs above it).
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
                    CopyRun(&page[destination + from - column], run + (from - column),
                            static_cast<std::size_t>(visible));
                }
                run += count;
            } else if (code == kRepeat) {
                if (visible > 0) FillRun(&page[destination + from - column], run[0], static_cast<std::size_t>(visible));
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
