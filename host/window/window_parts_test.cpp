// The window's decisions that need no display: pacing, geometry, key mapping, hotkeys.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "host/options/key_map.h"
#include "host/window/display_geometry.h"
#include "host/window/hotkey_action.h"
#include "host/window/pacer.h"
#include "host/window/picture_scaler.h"
#include "host/window/window_hotkeys.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace host {
namespace {

// Pacer takes and returns nanoseconds; with this factor the tests can be written in milliseconds.
constexpr pc::Nanoseconds kMs = 1'000'000;

// The lead is the virtual time passed since start() less the wall time passed since then. The
// anchor is 50 ms virtual at 1000 ms wall, both nonzero, so a pacer that forgot to subtract either
// start value would fail here.
TEST(Pacer, SleepsOnlyWhenVirtualTimeLeadsByMoreThanAFewMilliseconds) {
    Pacer pacer;
    pacer.start(50 * kMs, 1000 * kMs);
    EXPECT_EQ(pacer.sleepFor(52 * kMs, 1000 * kMs, std::nullopt), 0) << "2 ms ahead: run on";
    EXPECT_EQ(pacer.sleepFor(54 * kMs, 1000 * kMs, std::nullopt), 0);
    // 56 - 50 = 6 ms of virtual time against no wall time. Once past the tolerance the whole lead
    // is slept, not just the part above the tolerance.
    EXPECT_EQ(pacer.sleepFor(56 * kMs, 1000 * kMs, std::nullopt), 6 * kMs) << "6 ms ahead: sleep it off";
    EXPECT_EQ(pacer.sleepFor(56 * kMs, 1006 * kMs, std::nullopt), 0);
    // 10 ms virtual against 30 ms wall is a lead of -20 ms, which has to come back as 0 and not as
    // a negative sleep.
    EXPECT_EQ(pacer.sleepFor(60 * kMs, 1030 * kMs, std::nullopt), 0) << "behind: run as fast as possible";
}

TEST(Pacer, FarBehindForgetsTheDebtInsteadOfRacing) {
    Pacer pacer;
    pacer.start(0, 0);
    // 10 ms virtual against 500 ms wall is 490 ms behind. This call itself moves the anchor, so
    // the order of the three checks matters.
    EXPECT_EQ(pacer.sleepFor(10 * kMs, 500 * kMs, std::nullopt), 0);
    EXPECT_EQ(pacer.lead(10 * kMs, 500 * kMs), 0) << "re-anchored at the current moment";
    // From the new anchor (10 ms, 500 ms) this is 10 ms virtual less 5 ms wall, a lead of 5 ms.
    // From the old one it would be -485 ms, and the result 0.
    EXPECT_EQ(pacer.sleepFor(20 * kMs, 505 * kMs, std::nullopt), 5 * kMs);
}

// Virtual and wall time advance together, so any lead left at the end comes from the audio
// correction alone. The first number of each AudioFill is the queue's fill, the second the level
// to hold.
TEST(Pacer, AudioQueueSteersThePaceGently) {
    Pacer full, empty, right;
    for (Pacer* p : {&full, &empty, &right}) p->start(0, 0);
    for (int i = 1; i <= 100; ++i) {
        full.sleepFor(i * kMs, i * kMs, Pacer::AudioFill{40 * kMs, 15 * kMs});
        empty.sleepFor(i * kMs, i * kMs, Pacer::AudioFill{0, 15 * kMs});
        // 17 ms against a target of 15 ms is a small enough difference that no correction may
        // follow.
        right.sleepFor(i * kMs, i * kMs, Pacer::AudioFill{17 * kMs, 15 * kMs});
    }
    EXPECT_EQ(right.lead(100 * kMs, 100 * kMs), 0);
    // The step has a fixed size: 25 ms too much and 15 ms too little move the lead equally far per
    // call, in opposite directions. A positive lead means more sleep, so the queue can drain.
    EXPECT_EQ(full.lead(100 * kMs, 100 * kMs), 100 * Pacer::kAudioStepNs) << "a full queue slows the machine";
    EXPECT_EQ(empty.lead(100 * kMs, 100 * kMs), -100 * Pacer::kAudioStepNs) << "a starving queue speeds it up";
}

TEST(DisplayGeometry, FourByThreeCentredAndScales) {
    EXPECT_EQ(FitFourByThree(1280, 960), (Rect{0, 0, 1280, 960}));
    // The height limits: 1080 * 4 / 3 = 1440 columns, and the 480 left over are split into two
    // bars of 240.
    EXPECT_EQ(FitFourByThree(1920, 1080), (Rect{240, 0, 1440, 1080}));
    // Here the width limits: 1000 * 3 / 4 = 750 rows, with 125 above and below.
    EXPECT_EQ(FitFourByThree(1000, 1000), (Rect{0, 125, 1000, 750}));
    // The expected scales fit a unit of 320x240: 1920 / 320 = 6 but 1050 / 240 = 4.4, so the
    // smaller one, rounded down, is 4.
    EXPECT_EQ(LargestScaleThatFits(1920, 1050), 4);
    EXPECT_EQ(LargestScaleThatFits(1280, 1024), 4);
    EXPECT_EQ(LargestScaleThatFits(1024, 768), 3);
    // Not even one unit fits into 300x200, yet the scale must not drop to 0.
    EXPECT_EQ(LargestScaleThatFits(300, 200), 1);
}

// AreaAverage() serves as the reference: the rectangle that PictureScaler draws into the canvas
// has to match it pixel for pixel, for a graphics and a text frame size.
TEST(PictureScaler, TheWindowsPictureIsTheScreenshotsScalerAtTheWindowsSize) {
    auto frame = std::make_unique<pc::RgbFrame>();
    for (const auto& [width, height] : {std::pair{320, 200}, {720, 400}}) {
        frame->width = width;
        frame->height = height;
        // Runs of seven equal pixels alternate with scattered colours, so both flat areas and hard
        // edges are scaled. The unsigned multiplication wraps, which is well defined, and the mask
        // keeps 24 bits of colour.
        for (int i = 0; i < width * height; ++i) {
            frame->pixels[static_cast<std::size_t>(i)] =
                (i / 7) % 3 == 0 ? 0xA0B0C0u : static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
        }
        // The canvases give side bars (1440x960 has 80 columns each side), a width that does not
        // divide evenly (1000x700), and a picture narrower than either source (300x260 gives
        // 300x225).
        for (const auto& [canvasWidth, canvasHeight] : {std::pair{1440, 960}, {1000, 700}, {300, 260}}) {
            const Rect area = FitFourByThree(canvasWidth, canvasHeight);
            std::vector<std::uint32_t> canvas(static_cast<std::size_t>(canvasWidth) * canvasHeight);
            PictureScaler scaler;
            scaler.configure(canvasWidth, canvasHeight, area);
            // With no previous frame to compare against, the whole picture is drawn.
            scaler.draw(*frame, nullptr, canvas.data(), canvasWidth);
            const std::vector<std::uint32_t> expected = AreaAverage(*frame, area.width, area.height);
            for (int y = 0; y < area.height; ++y) {
                // The canvas has rows of canvasWidth pixels and an offset for the bars, while the
                // reference is packed at area.width, so the two are compared row by row.
                const auto at = canvas.begin() + static_cast<std::ptrdiff_t>(area.y + y) * canvasWidth + area.x;
                ASSERT_TRUE(
                    std::equal(at, at + area.width, expected.begin() + static_cast<std::ptrdiff_t>(y) * area.width))
                    << width << "x" << height << " into " << canvasWidth << "x" << canvasHeight << ", row " << y;
            }
        }
    }
}

// Draws a frame in full, then again unchanged, then with one pixel altered, on the same canvas.
// The returned spans tell which window rows were touched, and the canvas must end up as if drawn
// afresh.
TEST(PictureScaler, RedrawsOnlyTheRowsThatChanged) {
    auto frame = std::make_unique<pc::RgbFrame>();
    frame->width = 320;
    frame->height = 200;
    for (int i = 0; i < 320 * 200; ++i)
        frame->pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    auto next = std::make_unique<pc::RgbFrame>(*frame);
    // Flips the green bits of column 7 in source row 150, the only difference between the two
    // frames.
    next->pixels[150 * 320 + 7] ^= 0x00FF00u;
    // The filler is not black, so a bar that draw() left untouched would show up in the check of
    // canvas[0].
    std::vector<std::uint32_t> canvas(1440 * 960, 0xDEADBEEFu);
    PictureScaler scaler;
    scaler.configure(1440, 960, FitFourByThree(1440, 960));
    EXPECT_EQ(scaler.draw(*frame, nullptr, canvas.data(), 1440), (std::vector<RowSpan>{{0, 960}}));
    EXPECT_EQ(canvas[0], 0u) << "the bars are black";
    // The picture starts at column 80 and each source pixel is 1280 / 320 = 4 columns wide, so
    // column 84 is the first one of source pixel 1.
    EXPECT_EQ(canvas[80 + 4], frame->pixels[1]) << "a pure pixel keeps its colour";
    EXPECT_TRUE(scaler.draw(*frame, frame.get(), canvas.data(), 1440).empty()) << "nothing changed";
    const auto spans = scaler.draw(*next, frame.get(), canvas.data(), 1440);
    ASSERT_EQ(spans.size(), 1u);
    // Each source row covers 960 / 200 = 4.8 window rows, so row 150 spans 720.0 to 724.8. Window
    // row 724 also holds a part of source row 151 and still has to be redrawn.
    EXPECT_EQ(spans[0], (RowSpan{720, 5})) << "source row 150 is window rows 720 to 724";
    // Window row 722 lies wholly inside source row 150, and columns 108 to 111 belong to pixel 7,
    // so no neighbour is blended in.
    EXPECT_EQ(canvas[722 * 1440 + 80 + 7 * 4 + 1], next->pixels[150 * 320 + 7]);
    // The comparison with a full rendering also catches rows outside the span that the partial
    // draw damaged or left stale.
    const std::vector<std::uint32_t> whole = AreaAverage(*next, 1280, 960);
    for (int y = 0; y < 960; ++y) {
        const auto at = canvas.begin() + y * 1440 + 80;
        ASSERT_TRUE(std::equal(at, at + 1280, whole.begin() + y * 1280)) << "redrawn in part, row " << y;
    }
}

// SDL's scancodes for ordinary keys have the values of the USB keyboard usages, so they are passed
// on unconverted. Some keys share a make code and differ only in the extended flag: Up and keypad
// 8 are both 0x48, Return and keypad Enter both 0x1C.
TEST(KeyMap, HostKeysToScanCodeSet1) {
    struct Case {
        SDL_Scancode scancode;
        std::uint8_t make;
        bool extended;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01, false}, {SDL_SCANCODE_Q, 0x10, false},       {SDL_SCANCODE_A, 0x1E, false},
        {SDL_SCANCODE_Z, 0x2C, false},      {SDL_SCANCODE_0, 0x0B, false},       {SDL_SCANCODE_SPACE, 0x39, false},
        {SDL_SCANCODE_RETURN, 0x1C, false}, {SDL_SCANCODE_KP_ENTER, 0x1C, true}, {SDL_SCANCODE_UP, 0x48, true},
        {SDL_SCANCODE_KP_8, 0x48, false},   {SDL_SCANCODE_F12, 0x58, false},     {SDL_SCANCODE_RCTRL, 0x1D, true}};
    for (const Case& c : cases) {
        const auto key = PcKeyForUsbUsage(c.scancode);
        // ASSERT, not EXPECT: the next lines dereference the result, which must not be empty.
        ASSERT_TRUE(key) << c.scancode;
        EXPECT_EQ(key->makeCode, c.make) << c.scancode;
        EXPECT_EQ(key->extended, c.extended) << c.scancode;
    }
    // This scancode is 261, above the range of a byte. Cut to eight bits it would be 5, the B key,
    // so the lookup must not truncate it.
    EXPECT_FALSE(PcKeyForUsbUsage(SDL_SCANCODE_AUDIOPLAY));
}

TEST(KeyMap, BrowserKeyCodesToTheSameScanCodes) {
    struct Case {
        std::string_view code;
        std::uint8_t make;
        bool extended;
    } cases[] = {{"Escape", 0x01, false},     {"KeyQ", 0x10, false},          {"KeyA", 0x1E, false},
                 {"Digit0", 0x0B, false},     {"Space", 0x39, false},         {"Enter", 0x1C, false},
                 {"NumpadEnter", 0x1C, true}, {"ArrowUp", 0x48, true},        {"Numpad8", 0x48, false},
                 {"Backquote", 0x29, false},  {"IntlBackslash", 0x56, false}, {"AltRight", 0x38, true}};
    for (const Case& c : cases) {
        const auto key = PcKeyForDomCode(c.code);
        ASSERT_TRUE(key) << c.code;
        EXPECT_EQ(key->makeCode, c.make) << c.code;
        EXPECT_EQ(key->extended, c.extended) << c.code;
    }
    EXPECT_FALSE(PcKeyForDomCode("MediaPlayPause"));
    EXPECT_FALSE(PcKeyForDomCode("keya")) << "codes are case-sensitive";
}

// None means that the key is left to the program, so the rows expecting None matter as much as the
// others: a combination claimed by mistake would be lost to it.
TEST(Hotkeys, WhichKeysAreTheWindowsOwn) {
    using enum HotkeyAction;
    struct Case {
        SDL_Scancode key;
        std::uint16_t modifiers;
        HotkeyAction action;
    } cases[] = {
        {SDL_SCANCODE_F5, KMOD_LCTRL, Screenshot},
        {SDL_SCANCODE_F5, KMOD_RCTRL, Screenshot},
        {SDL_SCANCODE_F6, KMOD_LCTRL, Wav},
        {SDL_SCANCODE_F7, KMOD_RCTRL, Dro},
        {SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LALT, Video},
        {SDL_SCANCODE_F5, KMOD_RCTRL | KMOD_RALT, Video},
        {SDL_SCANCODE_PAUSE, KMOD_LALT, Pause},
        {SDL_SCANCODE_PAUSE, KMOD_RALT | KMOD_NUM, Pause},
        {SDL_SCANCODE_F6, KMOD_LCTRL | KMOD_CAPS, Wav},  // the lock keys do not matter
        // The program's: plain keys, other combinations, anything with Shift.
        {SDL_SCANCODE_F5, KMOD_NONE, None},
        {SDL_SCANCODE_F5, KMOD_LALT, None},
        {SDL_SCANCODE_F6, KMOD_LCTRL | KMOD_LALT, None},
        {SDL_SCANCODE_F7, KMOD_LCTRL | KMOD_LALT, None},
        {SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LSHIFT, None},
        {SDL_SCANCODE_PAUSE, KMOD_NONE, None},
        {SDL_SCANCODE_PAUSE, KMOD_LCTRL, None},
        {SDL_SCANCODE_PAUSE, KMOD_LCTRL | KMOD_LALT, None},
        {SDL_SCANCODE_F8, KMOD_LCTRL, Video},
        {SDL_SCANCODE_F8, KMOD_LCTRL | KMOD_LALT, None},
        {SDL_SCANCODE_F9, KMOD_LCTRL, None},
        {SDL_SCANCODE_S, KMOD_LCTRL, None},
        // Ctrl+P for keyboards without Pause: no program of the set gives it a meaning of its own.
        {SDL_SCANCODE_P, KMOD_LCTRL, Pause},
        {SDL_SCANCODE_P, KMOD_RCTRL, Pause},
        {SDL_SCANCODE_P, KMOD_NONE, None},
        {SDL_SCANCODE_P, KMOD_LCTRL | KMOD_LALT, None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotkeyActionFor(c.key, c.modifiers), c.action)
            << "scancode " << c.key << " modifiers " << c.modifiers;
    }
}

// The number comes from the highest one in use, not from the first gap, so a new file sorts after
// the older ones even when some were deleted.
TEST(Hotkeys, FileNumbersGoOnePastTheHighestOfTheirKind) {
    // The process id keeps test runs going on at the same time out of each other's directory; the
    // removal below clears what an earlier process with the same id may have left.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("xp-hotkey-names-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto next = [&](const std::string& extension) {
        return WindowHotkeys::NextFreeName(dir, "intro", extension).filename().string();
    };
    EXPECT_EQ(next(".png"), "intro-0001.png") << "an empty directory";
    // For .png only 0001 and 0003 count. The rest differ in extension or program name, have a
    // letter among the digits, or have too few digits: if intro-012.png counted, the next number
    // would be 0013.
    for (const char* name : {"intro-0001.png", "intro-0003.png", "intro-0007.wav", "endpic-0009.png", "intro-00x9.png",
                             "intro-012.png", "intro-0005.png.part", "xintro-0008.png"}) {
        std::ofstream(dir / name) << "x";
    }
    std::filesystem::create_directory(dir / "intro-0004.png");  // taken, though not a file
    EXPECT_EQ(next(".png"), "intro-0005.png") << "after the highest, not in the gap at 0002";
    EXPECT_EQ(next(".wav"), "intro-0008.wav");
    EXPECT_EQ(next(".dro"), "intro-0001.dro") << "each kind counts on its own";
    std::ofstream(dir / "intro-9999.png") << "x";
    EXPECT_EQ(next(".png"), "intro-10000.png") << "a fifth digit, never a name taken";
    // Five-digit names have to be read back as well as written, or the same name would be offered
    // again.
    std::ofstream(dir / "intro-10000.png") << "x";
    EXPECT_EQ(next(".png"), "intro-10001.png");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace host
