// The blocks compiled into the program, as `xp_scroller build` wrote them
// from the sources in this directory.
#pragma once

#include <cstdint>
#include <span>

#include "scroller/content_check.h"

namespace scroller::data {

struct EmbeddedBlock {
    Block block;
    std::span<const std::uint8_t> bytes;
};

// The built-in picture and its palette.
std::span<const EmbeddedBlock> BuiltinPictureBlocks();
// The showcase's configuration, script, tune and fonts.
std::span<const EmbeddedBlock> ShowcaseBlocks();

}  // namespace scroller::data
