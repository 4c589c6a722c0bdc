/*
 * Compiles a directory of source files into checked blocks and gathers what went wrong as text
 * rather than stopping at the first fault. Each source runs inside `attempt`, which turns its
 * faults into error lines, while `add` lets a block into the set only after its check. The
 * configuration is compiled first because the font sheets need its font table. Severity rules then
 * decide which script findings count as errors, and a separate step writes blocks to disk in two
 * passes, all written first, then committed.
 */
#include "scroller/source/content_set.h"

#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

#include "lib/files/input_file.h"
#include "lib/files/output_file.h"
#include "scroller/content.h"
#include "scroller/source/config_source.h"
#include "scroller/source/font_sheet.h"
#include "scroller/source/picture_source.h"
#include "scroller/source/source_error.h"
#include "scroller/source/tune_source.h"

namespace scroller::source {
namespace {

namespace fs = std::filesystem;
using scroller::Block;

// The fonts block begins with this font, so the sheet of font 5 lands at (5 - 3) * `kFontBytes`.
constexpr std::size_t kFirstBuiltinFont = 3;

std::string ReadText(const fs::path& file) {
    try {
        const std::vector<std::uint8_t> bytes = xp::ReadInputFile(file);
        return std::string(bytes.begin(), bytes.end());
    } catch (const xp::InputError& e) {
        throw SourceError(file.string(), e.reason());
    }
}

std::string FontSheetName(std::size_t font) { return "font" + std::to_string(font) + ".png"; }

class SetCompiler {
public:
    explicit SetCompiler(CompiledSet& set) : set_(set) {}

    // Runs one source's compile; its fault becomes one error line.
    bool attempt(const std::function<void()>& compile) {
        // `SourceErrors` has to be caught first: it is also a `SourceError`, and the later handler
        // would add a single message instead of every line. Other exception types pass through to
        // the caller.
        try {
            compile();
            return true;
        } catch (const SourceErrors& e) {
            set_.errors.insert(set_.errors.end(), e.lines.begin(), e.lines.end());
        } catch (const SourceError& e) {
            set_.errors.push_back(e.what());
        } catch (const xp::png::PngError& e) {
            set_.errors.push_back(e.what());
        }
        return false;
    }

    void add(Block block, std::vector<std::uint8_t> bytes, const std::string& source) {
        // An empty fault text means the block is good; otherwise the throw leaves the set without
        // it.
        const std::string fault = scroller::BlockFault(block, bytes);
        if (!fault.empty()) throw SourceError(source, fault);
        set_.blocks.push_back({block, std::move(bytes), source});
    }

    void script(const fs::path& file) {
        const std::string name = file.string();
        attempt([&] {
            const CompiledScript compiled = CompileScriptSource(ReadText(file), name);
            // Findings go into the set before the block check, so they are kept even when the
            // script is refused.
            for (const scroller::ScriptFinding& f : scroller::FindDrawnCommands(compiled.bytes)) {
                // With an empty message, `Located` leaves a two-character tail, which is cut so
                // that only the place remains.
                const std::string place = Located(name, compiled.PlaceOf(f.offset), "");
                set_.scriptFindings.push_back({f.severity, place.substr(0, place.size() - 2), f.message});
            }
            // A marker written but not read: point at it.
            const std::string fault = scroller::BlockFault(Block::kScript, compiled.bytes);
            const std::string_view text(reinterpret_cast<const char*>(compiled.bytes.data()), compiled.bytes.size());
            if (const std::size_t marker = text.find("[END]"); !fault.empty() && marker != std::string_view::npos) {
                throw SourceError(name, compiled.PlaceOf(marker), fault);
            }
            // With no marker in the text, the same fault is raised here without a place in the
            // file. Labels follow only on success.
            add(Block::kScript, compiled.bytes, name);
            set_.labels = compiled.labels;
        });
    }

private:
    CompiledSet& set_;
};

}  // namespace

// An unclosed finding stops every build, a note none; the others stop it only when strict.
bool StopsBuild(scroller::Severity severity, bool strict) {
    return severity == scroller::Severity::kUnclosed || (strict && severity != scroller::Severity::kNote);
}

// Harder than the build rule: a drawn finding fails the check even when not strict, though it
// would not stop such a build.
bool FailsCheck(scroller::Severity severity, bool strict) {
    return severity == scroller::Severity::kDrawn || severity == scroller::Severity::kUnclosed ||
        (strict && severity == scroller::Severity::kWarning);
}

std::string FindingLine(const PlacedFinding& finding, bool stops) {
    const std::string_view label = stops ? "error" : finding.severity == scroller::Severity::kNote ? "note" : "warning";
    return finding.place + ": " + std::string(label) + ": " + finding.message;
}

CompiledSet CompileContentSet(const fs::path& sourceDir, const ImageReader& readImage, const BuildOptions& options) {
    CompiledSet set;
    SetCompiler compiler(set);
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) {
        set.errors.push_back(sourceDir.string() + ": is not a directory");
        return set;
    }
    // Besides testing for the file it notes that the set has some source at all; a missing file is
    // no error.
    const auto present = [&](const fs::path& file) {
        std::error_code ignored;
        const bool exists = fs::exists(file, ignored);
        set.anySource = set.anySource || exists;
        return exists;
    };

    // Stays built-in when config.txt is missing or does not parse, so the font loop below has a
    // usable table either way.
    scroller::EngineConfig config = scroller::BuiltinEngineConfig();
    const fs::path configFile = sourceDir / "config.txt";
    if (present(configFile)) {
        compiler.attempt([&] {
            const std::string name = configFile.string();
            config = ParseConfigSource(ReadText(configFile), name);
            const auto encoded = scroller::EncodeEngineConfig(config);
            compiler.add(Block::kConfig, {encoded.begin(), encoded.end()}, name);
        });
    }

    if (const fs::path file = sourceDir / "script.txt"; present(file)) compiler.script(file);

    if (const fs::path file = sourceDir / "tune.txt"; present(file)) {
        compiler.attempt(
            [&] { compiler.add(Block::kTune, CompileTuneSource(ReadText(file), file.string()), file.string()); });
    }

    const fs::path fontDir = sourceDir / "fonts";
    // Zeros stand for empty glyphs, which is what a font without a sheet keeps.
    std::vector<std::uint8_t> fonts(scroller::kBuiltinFontsBytes, 0);
    bool anySheet = false, sheetsGood = true;
    for (std::size_t font = kFirstBuiltinFont; font < scroller::kFontCount; ++font) {
        const fs::path sheet = fontDir / FontSheetName(font);
        const scroller::FontEntry& entry = config.fontTable[font];
        // Only the low byte decides: selector 0x0100 counts as built-in too.
        const bool builtin = (entry.selector & 0xFF) == 0;
        if (!present(sheet)) {
            if (builtin) {
                set.warnings.push_back(configFile.string() + ": font " + std::to_string(font) +
                                       " is a built-in font (selector 0) but " + sheet.string() +
                                       " is missing: its glyphs are empty");
            }
            continue;
        }
        anySheet = true;
        if (!builtin) {
            set.warnings.push_back(sheet.string() + ": font " + std::to_string(font) + " has BIOS selector " +
                                   std::to_string(entry.selector & 0xFF) +
                                   " in the font table, so the engine does not use this sheet (give it \"font " +
                                   std::to_string(font) + " = 16, 0\" in config.txt)");
        }
        // `attempt` stands left of `&&` so that every sheet is compiled and reported even after an
        // earlier one failed.
        sheetsGood = compiler.attempt([&] {
            const auto packed = PackFontSheet(readImage(sheet), entry.height, sheet.string());
            std::copy(packed.begin(), packed.end(),
                      fonts.begin() + static_cast<std::ptrdiff_t>((font - kFirstBuiltinFont) * scroller::kFontBytes));
        }) &&
            sheetsGood;
    }
    // One bad sheet withholds the whole block; with no sheets there is no block either.
    if (anySheet && sheetsGood) {
        compiler.attempt([&] { compiler.add(Block::kFonts, std::move(fonts), fontDir.string()); });
    }

    if (const fs::path file = sourceDir / "picture.png"; present(file)) {
        compiler.attempt([&] {
            const PictureBlocks blocks = ConvertPicture(readImage(file), file.string(), options.snapPalette);
            if (blocks.snappedEntries > 0) {
                set.notes.push_back(file.string() + ": " + std::to_string(blocks.snappedEntries) +
                                    " palette entries rounded from 8-bit to 6-bit values");
            }
            compiler.add(Block::kPalette, {blocks.palette.begin(), blocks.palette.end()}, file.string());
            compiler.add(Block::kPicture, {blocks.picture.begin(), blocks.picture.end()}, file.string());
        });
    }
    return set;
}

RunReport ReportForRun(const CompiledSet& set) {
    RunReport report;
    for (const std::string& w : set.warnings) report.warnings.push_back("warning: " + w);
    for (const PlacedFinding& f : set.scriptFindings) {
        // The non-strict rule applies here, so a drawn finding is a warning and only an unclosed
        // one an error.
        const bool stops = StopsBuild(f.severity, false);
        (stops ? report.errors : report.warnings).push_back(FindingLine(f, stops));
    }
    report.errors.insert(report.errors.end(), set.errors.begin(), set.errors.end());
    return report;
}

CompiledSet CompileScriptFile(const fs::path& file) {
    CompiledSet set;
    // Set without looking for the file; a failed read shows up as an error line.
    set.anySource = true;
    SetCompiler(set).script(file);
    return set;
}

void WriteBlocks(const fs::path& outDir, const std::vector<BuiltBlock>& blocks) {
    std::error_code ec;
    fs::create_directories(outDir, ec);
    // An existing directory passes; the second test covers a path that gave no error yet is no
    // directory.
    if (ec || !fs::is_directory(outDir, ec)) {
        throw SourceError(outDir.string(),
                          "cannot create the output directory" + (ec ? " (" + ec.message() + ")" : std::string()));
    }
    // Every block is written before any is put in place.
    std::vector<std::unique_ptr<xp::OutputFile>> outputs;
    try {
        for (const BuiltBlock& block : blocks) {
            outputs.push_back(std::make_unique<xp::OutputFile>(outDir / scroller::BlockFileName(block.block)));
            outputs.back()->write(block.bytes);
        }
        // Reached only when every write went through, so a failed write leaves no block committed.
        for (const auto& output : outputs) output->commit();
    } catch (const xp::OutputError& e) {
        throw SourceError(outputs.empty() ? outDir.string() : outputs.back()->path().string(), e.reason());
    }
}

}  // namespace scroller::source
