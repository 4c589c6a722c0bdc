// Where the picture goes in the window: 4:3, centred, and the window's size.
#pragma once

namespace host {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Window sizes are multiples of this 4:3 base (mode 13h's 320 x 200 shown at 4:3).
constexpr int kBaseWidth = 320;
constexpr int kBaseHeight = 240;

// The largest 4:3 rectangle in a width x height output, centred.
Rect FitFourByThree(int width, int height);

// The largest scale N whose N x (320 x 240) window fits the usable desktop
// area (with room for the window's frame), at least 1.
int LargestScaleThatFits(int desktopWidth, int desktopHeight);

}  // namespace host
