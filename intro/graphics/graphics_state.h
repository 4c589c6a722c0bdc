// Records of the intro's drawing: the off-screen page and the clip window.
#pragma once

namespace intro {

struct GraphicsState {};

}  // namespace intro
