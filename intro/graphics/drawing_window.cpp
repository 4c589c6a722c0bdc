/*
 * Clears and fills the off-screen page, copies a window of it to video memory and loads the
 * palette. Fill and copy first cut their rectangle with OnScreen, then work row by row at
 * PageOffset, which serves both page and frame buffer.
 */
#include "intro/graphics/drawing_window.h"

#include <algorithm>
#include <cstring>

#include "intro/data/visual_data.h"
#include "pc/bios_video.h"
#include "pc/machine.h"

namespace intro {
namespace {

constexpr std::uint32_t kFrameBuffer = 0xA0000;

// A rectangle cut to the screen: columns [left, right), rows [top, bottom).
struct Span {
    int left, right, top, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// Works in int, so 16-bit positions plus sizes cannot wrap. Left -20 with width 40 gives columns
// [0, 20); a rectangle wholly outside comes out empty.
Span OnScreen(int left, int top, int width, int height) {
    return {std::max(left, 0), std::min(left + width, kScreenWidth), std::max(top, 0),
            std::min(top + height, kScreenHeight)};
}

}  // namespace

void ClearPage(pc::Machine& machine, OffscreenPage& page, std::uint8_t colour) {
    page.fill(colour);
    machine.chargeMemory(page.size());
}

void FillRect(pc::Machine& machine, OffscreenPage& page, const ClipWindow& clipWindow, std::int16_t x, std::int16_t y,
              std::uint8_t colour) {
    if (clipWindow.width <= 0) return;
    const Span area = OnScreen(x, y, clipWindow.width, clipWindow.height);
    // Must come before the cast below, which would turn a negative width into a huge size.
    if (area.empty()) return;
    const auto rowBytes = static_cast<std::size_t>(area.right - area.left);
    for (int row = area.top; row < area.bottom; ++row) {
        std::memset(&page[PageOffset(area.left, row)], colour, rowBytes);
    }
    machine.chargeMemory(rowBytes * static_cast<std::size_t>(area.bottom - area.top));
}

void CopyWindowToScreen(pc::Machine& machine, const OffscreenPage& page, const ClipWindow& clipWindow) {
    const Span area = OnScreen(clipWindow.left, clipWindow.top, clipWindow.width, clipWindow.height);
    if (area.empty()) return;
    // Halved after the cut, so the visible width counts: 20 columns from left -1 leave 19, copied
    // as 9 words.
    const auto words = static_cast<std::size_t>(area.right - area.left) / 2;
    for (int row = area.top; row < area.bottom; ++row) {
        const int offset = PageOffset(area.left, row);
        machine.writeBlock16(kFrameBuffer + static_cast<std::uint32_t>(offset), &page[offset], words);
    }
}

void UploadPalette(pc::Machine& machine) { machine.biosVideo().setDacBlock(0, 256, data::IntroPaletteBytes.data()); }

}  // namespace intro
