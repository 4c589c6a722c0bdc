// Finding the sprites of the built-in blocks: a sprite has no length field,
// so each block is walked once, sprite after sprite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "intro/graphics/graphics_state.h"

namespace intro {

// Fills `sprites` with the first byte of each of the block's first
// sprites.size() sprites; returns the number of bytes they take. Stops early
// (and returns what it walked) if the block ends sooner.
std::size_t IndexSpriteBlock(std::span<const std::uint8_t> block, std::span<SpritePointer> sprites);

// The sprite table of the three built-in blocks.
SpriteTable BuiltInSprites();

}  // namespace intro
