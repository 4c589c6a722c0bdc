/*
 * Works out in whole pixels where a 4:3 picture goes and how large its window can be.
 */
#include "host/window/display_geometry.h"

#include <algorithm>

namespace host {

Rect FitFourByThree(int width, int height) {
    Rect r;
    // For 1920 x 1080, 5760 > 4320: the output is too wide, so the picture is 1440 x 1080 at x =
    // 240.
    if (width * 3 > height * 4) {
        r.height = height;
        r.width = height * 4 / 3;
    } else {
        r.width = width;
        r.height = width * 3 / 4;
    }
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

int LargestScaleThatFits(int desktopWidth, int desktopHeight) {
    constexpr int kFrameRoom = 48;  // title bar and borders
    // A 1920 x 1080 desktop gives min(6, 1032 / 240 = 4), so 4.
    const int n = std::min(desktopWidth / kBaseWidth, (desktopHeight - kFrameRoom) / kBaseHeight);
    return std::max(n, 1);
}

}  // namespace host
