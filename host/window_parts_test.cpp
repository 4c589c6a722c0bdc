// The window's decisions that need no display: pacing, geometry, key mapping.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "host/display_geometry.h"
#include "host/key_map.h"
#include "host/pacer.h"

namespace host {
namespace {

constexpr pc::Nanoseconds kMs = 1'000'000;

// Only differences from the anchor (50 ms virtual, 1000 ms wall) count: 54 gives a lead of 4 ms,
// which is tolerated, and 56 gives 6 ms, which is slept in full.
TEST(Pacer, SleepsOnlyWhenVirtualTimeLeadsByMoreThanAFewMilliseconds) {
    Pacer pacer;
    pacer.start(50 * kMs, 1000 * kMs);
    EXPECT_EQ(pacer.sleepFor(52 * kMs, 1000 * kMs, std::nullopt), 0) << "2 ms ahead: run on";
    EXPECT_EQ(pacer.sleepFor(54 * kMs, 1000 * kMs, std::nullopt), 0);
    EXPECT_EQ(pacer.sleepFor(56 * kMs, 1000 * kMs, std::nullopt), 6 * kMs) << "6 ms ahead: sleep it off";
    // Once the 6 ms have been slept, both clocks have advanced equally and nothing is left to wait
    // for.
    EXPECT_EQ(pacer.sleepFor(56 * kMs, 1006 * kMs, std::nullopt), 0);
    EXPECT_EQ(pacer.sleepFor(60 * kMs, 1030 * kMs, std::nullopt), 0) << "behind: run as fast as possible";
}

TEST(Pacer, FarBehindForgetsTheDebtInsteadOfRacing) {
    Pacer pacer;
    pacer.start(0, 0);
    // The result 0 alone would not show the re-anchoring; the lead read next does, as it would
    // otherwise be -490 ms.
    EXPECT_EQ(pacer.sleepFor(10 * kMs, 500 * kMs, std::nullopt), 0);
    EXPECT_EQ(pacer.lead(10 * kMs, 500 * kMs), 0) << "re-anchored at the current moment";
    EXPECT_EQ(pacer.sleepFor(20 * kMs, 505 * kMs, std::nullopt), 5 * kMs);
}

TEST(Pacer, AudioQueueSteersThePaceGently) {
    Pacer full, empty, right;
    for (Pacer* p : {&full, &empty, &right}) p->start(0, 0);
    for (int i = 1; i <= 100; ++i) {
        // The fill is passed as a plain duration here and judged against the fixed
        // Pacer::kAudioTargetNs. As both clocks run in step, the lead shows the sum of the
        // corrections.
        full.sleepFor(i * kMs, i * kMs, 40 * kMs);
        empty.sleepFor(i * kMs, i * kMs, 0);
        right.sleepFor(i * kMs, i * kMs, Pacer::kAudioTargetNs);
    }
    EXPECT_EQ(right.lead(100 * kMs, 100 * kMs), 0);
    // 100 calls, one step each: the lead grows evenly instead of jumping to make up for the fill
    // at once.
    EXPECT_EQ(full.lead(100 * kMs, 100 * kMs), 100 * Pacer::kAudioStepNs) << "a full queue slows the machine";
    EXPECT_EQ(empty.lead(100 * kMs, 100 * kMs), -100 * Pacer::kAudioStepNs) << "a starving queue speeds it up";
}

TEST(DisplayGeometry, FourByThreeCentredAndScales) {
    EXPECT_EQ(FitFourByThree(1280, 960), (Rect{0, 0, 1280, 960}));
    // The largest 4:3 area is 1440 wide at full height, which leaves 1920 - 1440 = 480 columns,
    // half on each side.
    EXPECT_EQ(FitFourByThree(1920, 1080), (Rect{240, 0, 1440, 1080}));
    EXPECT_EQ(FitFourByThree(1000, 1000), (Rect{0, 125, 1000, 750}));
    EXPECT_EQ(LargestScaleThatFits(1920, 1050), 4);
    EXPECT_EQ(LargestScaleThatFits(1280, 1024), 4);
    EXPECT_EQ(LargestScaleThatFits(1024, 768), 3);
    // 1 is the lower limit, even for a display smaller than the picture.
    EXPECT_EQ(LargestScaleThatFits(300, 200), 1);
    // Whole factors, rounded up: 1280 / 320 is exactly 4, but 960 / 200 = 4.8 becomes 5, giving
    // 1000 rows to shrink to 960.
    const Prescale graphics = PrescaleFor(320, 200, Rect{0, 0, 1280, 960});
    EXPECT_EQ(graphics.x, 4);
    EXPECT_EQ(graphics.y, 5) << "rows enlarged past 960, then filtered down";
    // The target is narrower than the source, 640 / 720, so x stays at 1 and does not fall to 0;
    // 480 / 400 = 1.2 is rounded up to 2.
    const Prescale text = PrescaleFor(720, 400, Rect{0, 0, 640, 480});
    EXPECT_EQ(text.x, 1);
    EXPECT_EQ(text.y, 2);
}

// The flag tells apart keys with equal make codes. Right Ctrl is 0x1D with the flag set, and a
// table that lost the flag would turn Up into keypad 8.
TEST(KeyMap, HostKeysToScanCodeSet1) {
    struct Case {
        SDL_Scancode scancode;
        std::uint8_t make;
        bool extended;
    } cases[] = {{SDL_SCANCODE_ESCAPE, 0x01, false}, {SDL_SCANCODE_Q, 0x10, false},     {SDL_SCANCODE_A, 0x1E, false},
                 {SDL_SCANCODE_Z, 0x2C, false},      {SDL_SCANCODE_0, 0x0B, false},     {SDL_SCANCODE_SPACE, 0x39, false},
                 {SDL_SCANCODE_RETURN, 0x1C, false}, {SDL_SCANCODE_KP_ENTER, 0x1C, true}, {SDL_SCANCODE_UP, 0x48, true},
                 {SDL_SCANCODE_KP_8, 0x48, false},   {SDL_SCANCODE_F12, 0x58, false},   {SDL_SCANCODE_RCTRL, 0x1D, true}};
    for (const Case& c : cases) {
        const auto key = PcKeyForUsbUsage(c.scancode);
        ASSERT_TRUE(key) << c.scancode;
        EXPECT_EQ(key->makeCode, c.make) << c.scancode;
        EXPECT_EQ(key->extended, c.extended) << c.scancode;
    }
    // A key with no counterpart on the PC keyboard gives an empty result, not a make code of 0.
    EXPECT_FALSE(PcKeyForUsbUsage(SDL_SCANCODE_AUDIOPLAY));
}

// Browser codes name the key's position, not the character it types, so "KeyQ" has to give the
// make code that SDL_SCANCODE_Q gives above.
TEST(KeyMap, BrowserKeyCodesToTheSameScanCodes) {
    struct Case {
        std::string_view code;
        std::uint8_t make;
        bool extended;
    } cases[] = {{"Escape", 0x01, false},    {"KeyQ", 0x10, false},        {"KeyA", 0x1E, false},
                 {"Digit0", 0x0B, false},    {"Space", 0x39, false},       {"Enter", 0x1C, false},
                 {"NumpadEnter", 0x1C, true}, {"ArrowUp", 0x48, true},     {"Numpad8", 0x48, false},
                 {"Backquote", 0x29, false}, {"IntlBackslash", 0x56, false}, {"AltRight", 0x38, true}};
    for (const Case& c : cases) {
        const auto key = PcKeyForDomCode(c.code);
        ASSERT_TRUE(key) << c.code;
        EXPECT_EQ(key->makeCode, c.make) << c.code;
        EXPECT_EQ(key->extended, c.extended) << c.code;
    }
    EXPECT_FALSE(PcKeyForDomCode("MediaPlayPause"));
    EXPECT_FALSE(PcKeyForDomCode("keya")) << "codes are case-sensitive";
}

}  // namespace
}  // namespace host
