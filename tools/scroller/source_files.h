// Writing a set of source files into a directory: `xp_scroller init` (a
// starter set) and `xp_scroller export` (the sources of a compiled-in set).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace xp::scroller_tool {

struct SourceFile {
    std::string name;  // relative to the directory: "script.txt", "fonts/font3.png"
    std::vector<std::uint8_t> bytes;
};

// The starter set: picture.png with its palette laid out for text and
// cycling, fonts/font3.png (8 rows a glyph) and fonts/font4.png (16 rows)
// drawn from the BIOS fonts as templates, config.txt, script.txt, tune.txt
// and README.txt.
std::vector<SourceFile> StarterSet();

// The sources of the compiled-in set `name` ("showcase", "builtin"), its
// picture included. Empty for another name.
std::vector<SourceFile> ExportedSet(std::string_view name);

// Writes every file into `directory` (created if missing), none when any of
// them exists already. Throws SourceError naming the file.
void WriteSourceFiles(const std::filesystem::path& directory, const std::vector<SourceFile>& files);

}  // namespace xp::scroller_tool
