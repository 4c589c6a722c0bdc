// The desktop icons of the window programs: a square cut from one of the
// programs' pictures, enlarged by whole pixels so that the pixel art stays sharp.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/png/png_image.h"

namespace xp::icon {

struct Square {
    int left = 0;
    int top = 0;
    int side = 0;
};

// RGB triples, row-major, (side x factor) on a side. Throws std::invalid_argument
// when the square is not inside the picture or the factor is below 1.
std::vector<std::uint8_t> CutIcon(const png::IndexedImage& picture, Square square, int factor);

// xp_icon's command line; returns the exit status, messages on stderr.
int Run(int argc, char** argv);

}  // namespace xp::icon
