// What `--content NAME|DIR` names, as the program resolves it: a compiled-in
// set, a directory of sources (what `xp_scroller build` reads: config.txt,
// script.txt, tune.txt, fonts/, picture.png) compiled in memory with the
// tool's checks, or a directory of built blocks. Sources win over blocks
// when a directory holds both. Each is laid over the built-in set.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scroller/content.h"
#include "scroller/source/script_source.h"

namespace scroller {

struct ResolvedContent {
    Content content;
    std::vector<std::string> warnings;        // one line each, naming the file: "...: warning: ..."
    std::vector<source::ScriptLabel> labels;  // of a script source: "#@ name" lines
};

// Whether `directory` holds any of the sources of a content set.
bool HoldsSources(const std::filesystem::path& directory);

// The set `nameOrDirectory` names. Throws ContentError: its what() holds one
// line per fault (of every source, up to the checker's cap); a directory that
// holds neither sources nor blocks is refused with a line that names both.
ResolvedContent ResolveContent(std::string_view nameOrDirectory);

// The script index that `--start-at LABEL|INDEX` names in `resolved`: a
// decimal index below 7,000 or one of its labels. Throws ContentError.
std::uint16_t StartIndex(std::string_view startAt, const ResolvedContent& resolved);

}  // namespace scroller
