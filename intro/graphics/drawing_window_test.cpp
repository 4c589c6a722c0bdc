/*
 * Checks the page clear, the rectangle fill, the window copy and the palette load on a machine
 * switched to mode 13h. Each test gets a new machine and a page holding a pattern, and compares
 * the page or video memory pixel by pixel with the expected area. Tests that run a table of cases
 * repaint the page, and for copies the screen too, before each call, so no case sees the result of
 * the one before.
 */
#include "intro/graphics/drawing_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "intro/data/visual_data.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace intro {
namespace {

// Differs from the colour 0 that the fill test draws, so filled and spared pixels can be told
// apart.
constexpr std::uint8_t kBefore = 0x5A;

class DrawingWindowTest : public ::testing::Test {
protected:
    DrawingWindowTest() {
        machine.powerOn();
        machine.biosVideo().setVideoMode(0x13);
        // The value grows by 13 per row and by 1 about every 25 pixels, wrapping at 256, so a
        // shifted copy shows. Pixel (0, 10) has offset 3200 and gets 3200 * 13 / 320 = 130.
        for (std::size_t i = 0; i < page->size(); ++i) (*page)[i] = static_cast<std::uint8_t>(i * 13 / 320);
    }

    // Mode 13h video memory begins at A0000h and is laid out like the page, so PageOffset serves
    // for both.
    std::uint8_t screen(int x, int y) { return machine.read8(0xA0000 + static_cast<std::uint32_t>(PageOffset(x, y))); }

    pc::Machine machine;
    std::unique_ptr<OffscreenPage> page = std::make_unique<OffscreenPage>();
};

TEST_F(DrawingWindowTest, ClearPageSetsEveryByte) {
    ClearPage(machine, *page, 0);
    for (const std::uint8_t pixel : *page) ASSERT_EQ(pixel, 0);
}

// The fill's position comes from x and y; the window gives only width and height, and its left and
// top stay 0 here. An expected area of all zeros means that no pixel may change. In the last case
// rows 195-204 are asked for and 195-199 are filled.
TEST_F(DrawingWindowTest, FillRectFillsOnlyItsRectangle) {
    struct Case {
        const char* name;
        ClipWindow window;
        int x, y;
        int left, top, right, bottom;  // expected filled area, exclusive
    } cases[] = {
        {"the strip", {320, 50, 0, 0}, 0, 150, 0, 150, 320, 200},
        {"width 0", {0, 50, 0, 0}, 0, 150, 0, 0, 0, 0},
        {"negative width", {-4, 50, 0, 0}, 0, 150, 0, 0, 0, 0},
        {"inside", {7, 3, 0, 0}, 11, 20, 11, 20, 18, 23},
        {"past the bottom: cut at the page's end", {10, 10, 0, 0}, 5, 195, 5, 195, 15, 200},
    };
    for (const Case& c : cases) {
        page->fill(kBefore);
        FillRect(machine, *page, c.window, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), 0);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ((*page)[PageOffset(x, y)], inside ? 0 : kBefore) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(DrawingWindowTest, StripCopyChangesRows148To199Only) {
    CopyWindowToScreen(machine, *page, {320, 200, 0, 0});
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(screen(x, y), (*page)[PageOffset(x, y)]) << x << "," << y;
    }
    // The page now differs from the screen, so rows 0-147 keep the old pattern only if the second
    // copy leaves them alone.
    page->fill(kBefore);
    // Read right before the call, so the difference holds the copy's cost alone: 52 rows of 160
    // words, 8320 stores.
    const pc::Nanoseconds start = machine.now();
    CopyWindowToScreen(machine, *page, {320, 52, 0, 148});
    // One word store per two pixels: the copy's cost is the card's.
    EXPECT_EQ(machine.now() - start, 52 * 160 * machine.profile().videoWordNs);
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::uint8_t want = y >= 148 ? kBefore : static_cast<std::uint8_t>(PageOffset(0, y) * 13 / 320);
        ASSERT_EQ(screen(0, y), want) << "row " << y;
        ASSERT_EQ(screen(319, y), y >= 148 ? kBefore : static_cast<std::uint8_t>((PageOffset(319, y)) * 13 / 320))
            << "row " << y;
    }
}

// A cut window must not shift its contents: with left -20 and width 40, screen columns 0-19 show
// page columns 0-19. Empty, negative and wholly outside windows copy nothing.
TEST_F(DrawingWindowTest, WindowCopiesAreCutToTheScreen) {
    struct Case {
        const char* name;
        ClipWindow window;             // width, height, left, top
        int left, top, right, bottom;  // expected copied area, exclusive
    } cases[] = {
        {"inside", {20, 10, 100, 40}, 100, 40, 120, 50},
        {"past the right edge", {40, 10, 300, 20}, 300, 20, 320, 30},
        {"past the left edge", {40, 10, -20, 20}, 0, 20, 20, 30},
        {"past the bottom", {20, 30, 10, 180}, 10, 180, 30, 200},
        {"above the top", {20, 30, 10, -10}, 10, 0, 30, 20},
        {"wholly right of the screen", {20, 10, 330, 0}, 0, 0, 0, 0},
        {"wholly left of it", {20, 10, -40, 0}, 0, 0, 0, 0},
        {"wholly below it", {20, 10, 0, 200}, 0, 0, 0, 0},
        {"negative width", {-8, 10, 0, 0}, 0, 0, 0, 0},
    };
    // Kept apart because the page itself is overwritten in every case to blank the screen.
    const OffscreenPage pattern = *page;
    for (const Case& c : cases) {
        page->fill(kBefore);
        // A full-screen copy of the marker blanks the screen; the pattern then returns to the
        // page, so the copy under test brings in different pixels.
        CopyWindowToScreen(machine, *page, {320, 200, 0, 0});
        *page = pattern;
        CopyWindowToScreen(machine, *page, c.window);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(screen(x, y), inside ? pattern[PageOffset(x, y)] : kBefore)
                    << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(DrawingWindowTest, UploadPaletteGivesBlackAndWhiteEnds) {
    UploadPalette(machine);
    const std::array<std::uint8_t, 768> dac = machine.vga().dac();
    EXPECT_EQ(dac[0], 0);
    EXPECT_EQ(dac[1], 0);
    EXPECT_EQ(dac[2], 0);
    // Entry 255 begins at 255 * 3 = 765.
    EXPECT_EQ(dac[765], 63);
    EXPECT_EQ(dac[766], 63);
    EXPECT_EQ(dac[767], 63);
    // The whole DAC must equal the source bytes: nothing is scaled or reordered on the way.
    EXPECT_TRUE(std::equal(dac.begin(), dac.end(), data::IntroPaletteBytes.begin()));
}

}  // namespace
}  // namespace intro
