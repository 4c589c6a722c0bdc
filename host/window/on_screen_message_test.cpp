// The line over the window's picture: its characters, and the window drawing
// it over the picture and taking it away again (SDL's dummy video driver: a
// window surface in memory).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/window/on_screen_message.h"
#include "host/window/sdl_display.h"

namespace host {
namespace {

TEST(OnScreenMessage, CharactersOfTheFontCutToTheRoomWithAnEllipsis) {
    // The path with the two-byte characters is written as two literals because a hex escape takes
    // in every hex digit after it, and the 'e' would become part of the last byte.
    const struct {
        std::string text;
        int columns;
        std::string shown;
    } cases[] = {
        {"Screenshot saved to /tmp/intro-0001.png", 80, "Screenshot saved to /tmp/intro-0001.png"},
        {"Bilder/gr\xC3\xBC\xC3\x9F"
         "e.png",
         80, "Bilder/gr??e.png"},  // one '?' per character, not per byte
        {"tab\there", 80, "tab here"},
        {"0123456789", 8, "01234..."},
        {"0123456789", 10, "0123456789"},
        {"0123456789", 2, ".."},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageCharacters(c.text, c.columns), c.shown) << c.text;
}

// In the path case with 24 columns, the first break falls after the blank at index 19. The rest
// has no blank, so it breaks after the slash at index 19, and the file name fills the last line.
TEST(OnScreenMessage, LongMessagesGoOnOverThreeLinesBrokenAfterBlanksElseSlashes) {
    const struct {
        std::string text;
        int columns;
        std::vector<std::string> lines;
    } cases[] = {
        {"Paused", 20, {"Paused"}},
        {"Screenshot saved to /home/me/Pictures/x/intro-0001.png",
         24,
         {"Screenshot saved to", "/home/me/Pictures/x/", "intro-0001.png"}},
        {"DRO failed: cannot make the capture folder /tmp/a: Not a directory",
         24,
         {"DRO failed: cannot make", "the capture folder", "/tmp/a: Not a directory"}},
        {"aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd", 10, {"aaaaaaaaaa", "bbbbbbbbbb", "ccccccc..."}},  // no break: cut
        {"one two three four five six seven eight", 9, {"one two", "three", "four f..."}},
        {"x", 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageLines(c.text, c.columns), c.lines) << c.text;
}

// At 1080 rows the scale is 3, so the padding is 12 and the margin 24; the box also moves with the
// picture's left edge at 240.
TEST(OnScreenMessage, BoxAtThePicturesTopLeftGrowsWithThePicture) {
    const Rect small = MessageBox("Paused", Rect{0, 0, 640, 480});
    const Rect large = MessageBox("Paused", Rect{240, 0, 1440, 1080});
    EXPECT_EQ(small, (Rect{8, 8, 6 * 8 + 8, 16 + 8}));
    EXPECT_EQ(large, (Rect{240 + 24, 24, 6 * 24 + 24, 48 + 24})) << "three times the font at 1080 rows";
    // Empty text gives an empty rectangle, not a box of padding alone.
    EXPECT_EQ(MessageBox("", Rect{0, 0, 640, 480}), Rect{});
    // 77 columns fit at 640 pixels: a longer message takes two lines.
    EXPECT_EQ(MessageBox(std::string(100, 'x'), Rect{0, 0, 640, 480}), (Rect{8, 8, 77 * 8 + 8, 2 * 16 + 8}));
}

// A window of SDL's dummy driver and the pixels of its surface.
class DummyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL chooses its video driver when the subsystem starts, so the variable must be set
        // before that.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        display_ = std::make_unique<SdlDisplay>();
        std::string error, note;
        ASSERT_TRUE(display_->open("message test", 2, false, error, note)) << error;
        // The window is looked up by its title because the tests read its surface directly. SDL
        // numbers windows from 1, and ids without a window give null.
        for (Uint32 id = 1; id < 1000 && window_ == nullptr; ++id) {
            SDL_Window* w = SDL_GetWindowFromID(id);
            if (w != nullptr && std::string(SDL_GetWindowTitle(w)) == "message test") window_ = w;
        }
        ASSERT_NE(window_, nullptr);
    }
    // Runs even when an assertion in SetUp has failed, so display_ may still be null here. The
    // display goes before the video subsystem it uses, and the variable is removed so that later
    // tests in the process do not inherit it.
    void TearDown() override {
        display_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("SDL_VIDEODRIVER");
    }
    // Gives the colour as 0xRRGGBB whatever the surface's own format, so that it compares directly
    // with the colours put into the frames.
    std::uint32_t pixel(int x, int y) const {
        // Asked for at each read, since SDL may replace the surface when the window changes. Its
        // pitch is in bytes, unlike DrawMessage's.
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        std::uint32_t value = 0;
        // Only the pixel's own bytes are copied; a format with fewer than four leaves the others
        // zero.
        std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(value, s->format, &r, &g, &b);
        return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    }
    // Pixels of the box that are the text's white, and that are the picture's colour.
    std::pair<int, int> countInBox(const Rect& box, std::uint32_t picture) const {
        int white = 0, pictureColour = 0;
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x) {
                white += pixel(x, y) == 0xFFFFFF;
                pictureColour += pixel(x, y) == picture;
            }
        }
        return {white, pictureColour};
    }
    // A frame of 320 x 200 in one colour, its rows packed without gaps.
    static std::unique_ptr<pc::RgbFrame> Solid(std::uint32_t colour) {
        auto frame = std::make_unique<pc::RgbFrame>();
        frame->width = 320;
        frame->height = 200;
        std::fill_n(frame->pixels.begin(), 320 * 200, colour);
        return frame;
    }

    std::unique_ptr<SdlDisplay> display_;
    SDL_Window* window_ = nullptr;
};

TEST_F(DummyWindow, MessageStaysOnTopOfNewPicturesAndGoesWithoutATrace) {
    // Taken for a picture of 640 x 480: 16 characters make a box of 136 x 24 at (8, 8). The counts
    // below hold only if the display draws its message in this same place.
    const Rect box = MessageBox("Screenshot saved", Rect{0, 0, 640, 480});
    const auto red = Solid(0xAA0000), blue = Solid(0x0000AA);
    display_->prepare();
    display_->show(*red);
    // Shows that the picture reaches inside the future box, so its absence there later is the
    // message's doing.
    ASSERT_EQ(pixel(box.x + 2, box.y + 2), 0xAA0000u);

    // No show() follows before the pixels are read, so setMessage() itself must redraw.
    display_->setMessage("Screenshot saved");
    auto [white, picture] = countInBox(box, 0xAA0000);
    EXPECT_GT(white, 100) << "the text is drawn at once, without a new picture (a paused PC sends none)";
    EXPECT_EQ(picture, 0) << "the box hides the picture under it";
    // The second column to the right of the box: a box drawn too wide would show here.
    EXPECT_EQ(pixel(box.x + box.width + 1, box.y + 2), 0xAA0000u) << "beside the box the picture is untouched";

    // Red and blue differ in every source row, so the rows under the box are redrawn and would
    // wipe the message if it were not put back.
    display_->show(*blue);  // every row changes, those under the box too
    std::tie(white, picture) = countInBox(box, 0x0000AA);
    EXPECT_GT(white, 100) << "the message is drawn again over the new picture";
    EXPECT_EQ(picture, 0);
    EXPECT_EQ(pixel(box.x + box.width + 1, box.y + 2), 0x0000AAu);

    display_->setMessage({});
    std::tie(white, picture) = countInBox(box, 0x0000AA);
    EXPECT_EQ(white, 0);
    // Every pixel must be the new blue: leftover edge or box grey would not count as white, but
    // would make this sum too small.
    EXPECT_EQ(picture, box.width * box.height) << "the picture is back where the box was";
}

}  // namespace
}  // namespace host
