/*
 * Locates the built-in sprites by stepping from each sprite to the next by its decoded length.
 */
#include "intro/graphics/sprite_table.h"

#include "intro/data/visual_data.h"
#include "intro/graphics/sprite.h"

namespace intro {

std::size_t IndexSpriteBlock(std::span<const std::uint8_t> block, std::span<SpritePointer> sprites) {
    std::size_t offset = 0;
    for (SpritePointer& sprite : sprites) {
        // SpriteLength reads the width and height bytes, so both must lie inside the block;
        // entries not reached keep their old value.
        if (offset + 2 > block.size()) break;
        sprite = block.data() + offset;
        offset += SpriteLength(sprite);
    }
    return offset;
}

SpriteTable BuiltInSprites() {
    SpriteTable table;
    IndexSpriteBlock(data::SpriteBlock1Bytes, table.block1);
    IndexSpriteBlock(data::SpriteBlock2Bytes, table.block2);
    IndexSpriteBlock(data::FontBlockBytes, table.font);
    return table;
}

}  // namespace intro
