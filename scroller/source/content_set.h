// A content set's source directory compiled into its blocks, and the blocks
// written into an output directory all together or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/png/png_image.h"
#include "scroller/content_check.h"
#include "scroller/source/script_source.h"

namespace scroller::source {

struct BuiltBlock {
    scroller::Block block;
    std::vector<std::uint8_t> bytes;
    std::string source;  // the file (or, for fonts, the directory) it was built from
};

// A finding of the script checker, placed: "FILE:LINE:COLUMN" and the message.
struct PlacedFinding {
    scroller::Severity severity = scroller::Severity::kDrawn;
    std::string place;
    std::string message;
};

struct CompiledSet {
    std::vector<BuiltBlock> blocks;             // the blocks whose sources exist, all checked
    std::vector<std::string> errors;            // one line each, naming the file
    std::vector<std::string> warnings;          // one line each: the set builds, but see here
    std::vector<std::string> notes;             // one line each: what the build changed (a snapped palette)
    std::vector<PlacedFinding> scriptFindings;  // every one, in script order
    std::vector<ScriptLabel> labels;            // the script's "#@ name" positions
    bool anySource = false;
};

struct BuildOptions {
    bool snapPalette = false;  // round a picture's 8-bit palette values to 6 bits
};

// Whether a finding stops a build: an unclosed bracket always; with `strict`
// every other finding but a note as well.
bool StopsBuild(scroller::Severity severity, bool strict);
// Whether it fails a check: a command drawn as text or a bracket left open;
// with `strict` a warning as well.
bool FailsCheck(scroller::Severity severity, bool strict);
// "PLACE: error: message" when it stops what it was found by, else "PLACE:
// warning: message" or "PLACE: note: message".
std::string FindingLine(const PlacedFinding& finding, bool stops);

// Where a compile gets the indexed picture of a PNG source (a font sheet,
// picture.png): throws xp::png::PngError or SourceError naming the file.
using ImageReader = std::function<xp::png::IndexedImage(const std::filesystem::path&)>;

// Every source of the directory that exists: config.txt, script.txt,
// tune.txt, fonts/font3.png ... fonts/font7.png, picture.png. Errors of one
// source do not stop the others from being compiled and reported. The PNG
// sources come through `readImage`.
CompiledSet CompileContentSet(const std::filesystem::path& sourceDir, const ImageReader& readImage,
                              const BuildOptions& options = {});
// As above, the PNG files read from the directory (content_set_files.cpp).
CompiledSet CompileContentSet(const std::filesystem::path& sourceDir, const BuildOptions& options = {});

// What a run of the compiled set reports, as `--content DIR` does: the lines
// that refuse it (the script's first: other faults may follow from them) and
// those it runs with ("warning: ...").
struct RunReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
RunReport ReportForRun(const CompiledSet& set);

// A script source on its own.
CompiledSet CompileScriptFile(const std::filesystem::path& file);

// Writes each block to OUT/NAME.tmp, then renames them all into place; on a
// failure removes what it wrote and throws SourceError. Creates OUT if missing.
void WriteBlocks(const std::filesystem::path& outDir, const std::vector<BuiltBlock>& blocks);

}  // namespace scroller::source
