// A content set's sources dropped on the page: compiled by the same source
// compiler as `scroller --content DIR`, its PNG sources decoded by the page's
// script (the module carries no PNG library) and handed over here first.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "lib/png/png_image.h"
#include "scroller/source/content_set.h"
#include "scroller/source/source_error.h"

namespace {

namespace fs = std::filesystem;
namespace png = xp::png;

// Each PNG source by its path in the module's file system: its picture, or
// the line its decoding was refused with.
std::map<std::string, std::variant<png::IndexedImage, std::string>> g_images;
std::string g_report;

png::IndexedImage DecodedImage(const fs::path& file) {
    const auto found = g_images.find(file.string());
    if (found == g_images.end()) throw png::PngError(file.string() + ": cannot open");
    if (const auto* refusal = std::get_if<std::string>(&found->second)) throw png::PngError(*refusal);
    return std::get<png::IndexedImage>(found->second);
}

}  // namespace

extern "C" {

// The picture of the PNG source at `path`: `entries` RGB triples of palette
// and width x height palette indexes, row-major.
EMSCRIPTEN_KEEPALIVE void xp_source_image(const char* path, int width, int height, const std::uint8_t* palette,
                                          int entries, const std::uint8_t* pixels) {
    png::IndexedImage image;
    image.width = width > 0 ? width : 0;
    image.height = height > 0 ? height : 0;
    image.pixels.assign(pixels,
                        pixels + static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int i = 0; i < entries; ++i) image.palette.push_back({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
    g_images[path] = std::move(image);
}

// The PNG source at `path` could not be decoded: `line` says why, "FILE: what".
EMSCRIPTEN_KEEPALIVE void xp_source_image_refused(const char* path, const char* line) {
    g_images[path] = std::string(line);
}

// Compiles the sources in `sourceDir` as `--content DIR` does and forgets
// the pictures handed over. Returns one line per finding, "error\tLINE" or
// "warning\tLINE"; when there is no error the blocks are in `blockDir`.
EMSCRIPTEN_KEEPALIVE const char* xp_compile_sources(const char* sourceDir, const char* blockDir) {
    const scroller::source::CompiledSet set = scroller::source::CompileContentSet(sourceDir, DecodedImage);
    g_images.clear();
    const scroller::source::RunReport report = scroller::source::ReportForRun(set);
    g_report.clear();
    for (const std::string& line : report.errors) g_report += "error\t" + line + "\n";
    for (const std::string& line : report.warnings) g_report += "warning\t" + line + "\n";
    if (report.errors.empty()) {
        try {
            scroller::source::WriteBlocks(blockDir, set.blocks);
        } catch (const scroller::source::SourceError& e) {
            g_report += std::string("error\t") + e.what() + "\n";
        }
    }
    return g_report.c_str();
}

}  // extern "C"
