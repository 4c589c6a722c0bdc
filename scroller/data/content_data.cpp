/*
 * Pairs each compiled-in byte table with its Block, in one list for the built-in picture and one
 * for the showcase. The lists hold spans, not copies of the bytes. The set builders in
 * content_sets.cpp walk them and check each block.
 */
#include "scroller/data/content_data.h"

#include <array>

namespace scroller::data {

extern const std::span<const std::uint8_t> BuiltinPictureBytes;
extern const std::span<const std::uint8_t> BuiltinPaletteBytes;
extern const std::span<const std::uint8_t> ShowcaseConfigBytes;
extern const std::span<const std::uint8_t> ShowcaseScriptBytes;
extern const std::span<const std::uint8_t> ShowcaseTuneBytes;
extern const std::span<const std::uint8_t> ShowcaseFontsBytes;

std::span<const EmbeddedBlock> BuiltinPictureBlocks() {
    // Static because the caller gets a span into this array; a plain local would be gone on
    // return.
    static const std::array blocks{
        EmbeddedBlock{Block::kPicture, BuiltinPictureBytes},
        EmbeddedBlock{Block::kPalette, BuiltinPaletteBytes},
    };
    return blocks;
}

std::span<const EmbeddedBlock> ShowcaseBlocks() {
    static const std::array blocks{
        EmbeddedBlock{Block::kConfig, ShowcaseConfigBytes},
        EmbeddedBlock{Block::kScript, ShowcaseScriptBytes},
        EmbeddedBlock{Block::kTune, ShowcaseTuneBytes},
        EmbeddedBlock{Block::kFonts, ShowcaseFontsBytes},
    };
    return blocks;
}

}  // namespace scroller::data
