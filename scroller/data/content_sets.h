// The scroller's content sets: the ones compiled into the program and the
// ones read from a directory before the program starts, as a different build
// of the program would carry them. The program itself reads no file.
//
// A directory holds any of the stored blocks (config.bin, script.bin,
// tune.bin, fonts.bin, palette.bin, picture.bin); a missing file keeps the
// block of the set it is laid over, a shorter script, tune or font block is
// zero-filled.
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "scroller/content.h"
#include "scroller/content_check.h"

namespace scroller {

// One line: "FILE: why it is refused".
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The names of the compiled-in sets; the program runs the showcase unless
// told otherwise.
constexpr std::string_view kBuiltinSet = "builtin";
constexpr std::string_view kShowcaseSet = "showcase";
constexpr std::string_view kDefaultSet = kShowcaseSet;

// Script "[END]" then zeros, no tune, empty fonts, the built-in configuration,
// the built-in picture and its palette.
const Content& BuiltinContent();
// The showcase's blocks laid over the built-in set.
const Content& ShowcaseContent();

// `bytes` replace `block` of `content` (zero-filled where the block takes a
// shorter file). Throws ContentError naming `source` when the bytes are refused.
void ReplaceBlock(Content& content, Block block, std::span<const std::uint8_t> bytes, const std::string& source);

// The blocks found in `directory` laid over `base`. Only regular files are
// read, and none longer than its block. Throws ContentError.
Content LoadContentDirectory(const std::filesystem::path& directory, const Content& base);

// Whether `directory` holds any of the stored blocks.
bool HoldsBlocks(const std::filesystem::path& directory);

// A compiled-in set by name, or else the directory of that name laid over the
// built-in set (write ./showcase for a directory called showcase). A
// directory that holds none of the blocks is refused.
Content SelectContent(std::string_view nameOrDirectory);

// The line for a name that is neither a set nor a directory.
std::string NoSuchSet(const std::filesystem::path& directory);

}  // namespace scroller
