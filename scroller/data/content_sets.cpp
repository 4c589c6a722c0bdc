/*
 * Builds complete content sets by laying blocks over a base set, whether the blocks are compiled
 * in or read from a directory. Both routes end in ReplaceBlock, which checks the bytes before
 * storing them, so the same rules hold for each. The showcase and directories chosen by
 * SelectContent start from the built-in set, and refusals leave as ContentError.
 */
#include "scroller/data/content_sets.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "lib/files/input_file.h"
#include "lib/text/did_you_mean.h"
#include "scroller/data/content_data.h"

namespace scroller {
namespace {

namespace fs = std::filesystem;

// Clearing comes first so that no tail of the base set's block survives: a 13-byte script laid
// over a longer one is followed by zeros, not by old text.
template <std::size_t N>
void ZeroFilled(std::array<std::uint8_t, N>& block, std::span<const std::uint8_t> bytes) {
    block.fill(0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), N), block.begin());
}

// The file's bytes; empty optional when there is no such file. Only a
// regular file is read (a FIFO of that name cannot hold the start-up), and
// none longer than the block.
std::optional<std::vector<std::uint8_t>> ReadBlockFile(const fs::path& file, std::size_t limit) {
    std::error_code error;
    // symlink_status looks at the name itself and does not follow it, so a link to nothing counts
    // as present and goes on to the reader instead of being passed over as a missing file.
    if (!fs::exists(fs::symlink_status(file, error))) return std::nullopt;
    try {
        return xp::ReadInputFile(file, limit);
    } catch (const xp::InputError& e) {
        throw ContentError(e.what());
    }
}

Content WithBlocks(const Content& base, std::span<const data::EmbeddedBlock> blocks, const std::string& setName) {
    Content content = base;
    for (const data::EmbeddedBlock& b : blocks)
        ReplaceBlock(content, b.block, b.bytes, setName + "/" + std::string(BlockFileName(b.block)));
    return content;
}

}  // namespace

void ReplaceBlock(Content& content, Block block, std::span<const std::uint8_t> bytes, const std::string& source) {
    // The check comes before any change, so refused bytes leave `content` as it was. It also
    // guards the fixed-size first<kConfigBytes>() below, which needs at least that many bytes.
    if (const std::string fault = BlockFault(block, bytes); !fault.empty()) throw ContentError(source + ": " + fault);
    switch (block) {
        case Block::kConfig:
            content.config = DecodeEngineConfig(bytes.first<kConfigBytes>());
            break;
        case Block::kScript:
            ZeroFilled(content.script, bytes);
            break;
        case Block::kTune:
            ZeroFilled(content.tune, bytes);
            break;
        case Block::kFonts:
            ZeroFilled(content.fonts, bytes);
            break;
        case Block::kPalette:
            ZeroFilled(content.palette, bytes);
            break;
        case Block::kPicture:
            ZeroFilled(content.picture, bytes);
            break;
    }
}

const Content& BuiltinContent() {
    static const Content builtin = [] {
        Content c;
        c.config = BuiltinEngineConfig();
        constexpr std::string_view kEnd = "[END]";
        std::copy(kEnd.begin(), kEnd.end(), c.script.begin());
        return WithBlocks(c, data::BuiltinPictureBlocks(), std::string(kBuiltinSet));
    }();
    return builtin;
}

// Calling BuiltinContent() here makes sure the base is built first, whichever set is asked for
// first. Each is built once, on first use.
const Content& ShowcaseContent() {
    static const Content showcase = WithBlocks(BuiltinContent(), data::ShowcaseBlocks(), std::string(kShowcaseSet));
    return showcase;
}

std::string NoSuchSet(const fs::path& directory) {
    const std::string_view names[] = {kBuiltinSet, kShowcaseSet};
    return directory.string() + ": no such content set" + xp::DidYouMean(directory.string(), names) +
        " (names: " + std::string(kBuiltinSet) + ", " + std::string(kShowcaseSet) + "; or a directory)";
}

// Any entry with a block's name counts, even one that cannot be read as a block. The loader then
// refuses it with a message about that file.
bool HoldsBlocks(const fs::path& directory) {
    return std::any_of(kBlocks.begin(), kBlocks.end(), [&](Block block) {
        std::error_code error;
        return fs::exists(fs::symlink_status(directory / BlockFileName(block), error));
    });
}

Content LoadContentDirectory(const fs::path& directory, const Content& base) {
    std::error_code error;
    if (!fs::is_directory(directory, error)) throw ContentError(NoSuchSet(directory));
    Content content = base;
    for (const Block block : kBlocks) {
        const fs::path file = directory / BlockFileName(block);
        // The optional tells a missing file from an empty one: only the missing file keeps the
        // base block, while an empty one still goes through the check.
        if (const auto bytes = ReadBlockFile(file, BlockMaxBytes(block)))
            ReplaceBlock(content, block, *bytes, file.string());
    }
    return content;
}

Content SelectContent(std::string_view nameOrDirectory) {
    if (nameOrDirectory == kBuiltinSet) return BuiltinContent();
    if (nameOrDirectory == kShowcaseSet) return ShowcaseContent();
    const fs::path directory{std::string(nameOrDirectory)};
    std::error_code error;
    // A path that is not a directory passes this test on purpose and gets its "no such content
    // set" message from LoadContentDirectory.
    if (fs::is_directory(directory, error) && !HoldsBlocks(directory)) {
        throw ContentError(directory.string() +
                           ": holds no content set: expected its blocks (config.bin, script.bin, tune.bin, fonts.bin, "
                           "palette.bin, picture.bin)");
    }
    return LoadContentDirectory(directory, BuiltinContent());
}

}  // namespace scroller
