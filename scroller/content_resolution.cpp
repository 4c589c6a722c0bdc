/*
 * Turns a set name or directory into complete content, and a start argument into a script index.
 * Compiled-in names are matched first; otherwise the directory is compiled from sources if it
 * holds one, or else loaded from built blocks. Refusals found here are thrown as ContentError.
 * StartIndex needs the result of ResolveContent, since it searches the labels stored there, and
 * only compiled sources supply labels.
 */
#include "scroller/content_resolution.h"

#include <system_error>

#include "scroller/data/content_sets.h"
#include "scroller/source/content_set.h"

namespace scroller {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSourceNames[] = {"config.txt",      "script.txt",      "tune.txt",
                                             "picture.png",     "fonts/font3.png", "fonts/font4.png",
                                             "fonts/font5.png", "fonts/font6.png", "fonts/font7.png"};

// Two lines "a" and "b" become "a", a line break, then "scroller: b".
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    // The host writes the first line after the program's name; the others get it here.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\nscroller: ") + line;
    return text;
}

ResolvedContent CompileSources(const fs::path& directory) {
    const source::CompiledSet set = source::CompileContentSet(directory);
    source::RunReport report = source::ReportForRun(set);
    // Throws before any block is replaced, so a set with errors never yields partly built content.
    if (!report.errors.empty()) throw ContentError(Joined(report.errors));
    // Starts from the built-in set, so a block that the compiled set does not list keeps its
    // built-in bytes.
    ResolvedContent resolved{BuiltinContent(), std::move(report.warnings), {}};
    resolved.labels = set.labels;
    for (const source::BuiltBlock& block : set.blocks)
        ReplaceBlock(resolved.content, block.block, block.bytes, block.source);
    return resolved;
}

}  // namespace

bool HoldsSources(const fs::path& directory) {
    for (const std::string_view name : kSourceNames) {
        std::error_code error;
        // Looks at the link itself, so a dangling link with a source's name still counts as a
        // source. The error code keeps a missing name from throwing.
        if (fs::exists(fs::symlink_status(directory / name, error))) return true;
    }
    return false;
}

ResolvedContent ResolveContent(std::string_view nameOrDirectory) {
    if (nameOrDirectory == kBuiltinSet || nameOrDirectory == kShowcaseSet)
        return {SelectContent(nameOrDirectory), {}, {}};
    const fs::path directory{std::string(nameOrDirectory)};
    std::error_code error;
    // With an error code, a failed lookup gives false, so a missing path and a plain file are
    // refused alike.
    if (!fs::is_directory(directory, error)) throw ContentError(NoSuchSet(directory));
    if (HoldsSources(directory)) return CompileSources(directory);
    if (HoldsBlocks(directory)) return {LoadContentDirectory(directory, BuiltinContent()), {}, {}};
    throw ContentError(directory.string() +
                       ": holds no content set: expected its sources (config.txt, script.txt, tune.txt, "
                       "fonts/font3.png ... fonts/font7.png, picture.png) or its built blocks (config.bin, "
                       "script.bin, tune.bin, fonts.bin, palette.bin, picture.bin)");
}

std::uint16_t StartIndex(std::string_view startAt, const ResolvedContent& resolved) {
    // Digits alone always mean an index, so a label made only of digits cannot be reached by name.
    if (!startAt.empty() && startAt.find_first_not_of("0123456789") == std::string_view::npos) {
        // The length test comes first and keeps stoul from overflowing. "0042" gives 42, but
        // "00042" is refused for its length.
        if (startAt.size() <= 4 && std::stoul(std::string(startAt)) < kScriptBytes) {
            return static_cast<std::uint16_t>(std::stoul(std::string(startAt)));
        }
        throw ContentError("--start-at: index " + std::string(startAt) + " is outside the script (0-6999)");
    }
    std::string names;
    // The first label with the name wins; the names gathered on the way serve only the error
    // below.
    for (const source::ScriptLabel& label : resolved.labels) {
        if (label.name == startAt) return static_cast<std::uint16_t>(label.index);
        names += (names.empty() ? "" : ", ") + label.name;
    }
    throw ContentError(
        "--start-at: no label \"" + std::string(startAt) + "\" in the script (" +
        (names.empty() ? std::string("it has none; a line \"#@ name\" in script.txt makes one") : "labels: " + names) +
        ")");
}

}  // namespace scroller
