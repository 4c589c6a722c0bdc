/*
 * Supplies ready-made source sets as lists of names and bytes, and writes such a list into a
 * directory. The starter set combines embedded texts with font sheets and a picture drawn here at
 * run time; the exported sets are embedded data throughout. Both kinds of list go through
 * WriteSourceFiles, which looks for existing files first, then writes all contents, and commits
 * them last.
 */
#include "tools/scroller/source_files.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <system_error>

#include "lib/files/output_file.h"
#include "lib/png/png_image.h"
#include "pc/fonts/rom_fonts.h"
#include "scroller/source/font_sheet.h"
#include "scroller/source/source_error.h"
#include "tools/scroller/embedded_sources.h"

namespace xp::scroller_tool {
namespace {

namespace fs = std::filesystem;
using scroller::source::SourceError;

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// A PNG's bytes, by way of a file (the PNG library writes files).
std::vector<std::uint8_t> PngBytes(const png::IndexedImage& image) {
    // The process id keeps two tool runs at the same time from sharing the file. Calls within one
    // run reuse the name, which works because the file is removed before the function returns.
    const fs::path file = fs::temp_directory_path() / ("xp_scroller_png_" + std::to_string(::getpid()) + ".png");
    png::WriteIndexed(file, image);
    std::vector<std::uint8_t> bytes(fs::file_size(file));
    std::FILE* in = std::fopen(file.c_str(), "rb");
    const std::size_t read = in ? std::fread(bytes.data(), 1, bytes.size(), in) : 0;
    if (in) std::fclose(in);
    fs::remove(file);
    bytes.resize(read);
    return bytes;
}

// Takes 6-bit levels and widens them so that the tool's palette check accepts them without
// snapping: 42 becomes 170 and 63 becomes 255. Values outside 0-63 are clamped first.
png::Rgb Six(int r, int g, int b) {
    const auto eight = [](int v) {
        v = std::clamp(v, 0, 63);
        return static_cast<std::uint8_t>((v << 2) | (v >> 4));
    };
    return {eight(r), eight(g), eight(b)};
}

// A night sky with a ribbon of light and stars over snow; entries 200-255
// are left to the text.
png::IndexedImage StarterPicture() {
    png::IndexedImage image;
    image.width = 320;
    image.height = 200;
    // Starts all 256 entries as black, so the ones not set below (64-199, 238 and 239) have a
    // defined colour.
    image.palette.assign(256, Six(0, 0, 0));
    constexpr int kStandard[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) image.palette[i] = Six(kStandard[i][0], kStandard[i][1], kStandard[i][2]);
    for (int i = 0; i < 16; ++i) image.palette[16 + i] = Six(2 + i / 2, 3 + i, 12 + i * 2);  // sky
    for (int i = 0; i < 16; ++i) {                                                           // ribbon
        // The 16 entries cover exactly one turn of the sine, so the last runs smoothly into the
        // first and the colours can repeat or rotate without a visible seam.
        const double phase = i / 16.0 * 2 * 3.14159265358979;
        image.palette[32 + i] =
            Six(static_cast<int>(10 + 10 * std::sin(phase)), static_cast<int>(40 + 20 * std::sin(phase + 2)),
                static_cast<int>(36 + 20 * std::sin(phase + 4)));
    }
    for (int i = 0; i < 8; ++i)
        image.palette[48 + i] = i == 0 ? Six(63, 63, 63) : Six(20 + 4 * i, 20 + 4 * i, 30 + 3 * i);  // stars
    // The last blue level comes to 50 + 14 = 64 and relies on the clamp in Six to stay at 63.
    for (int i = 0; i < 8; ++i) image.palette[56 + i] = Six(40 + 3 * i, 42 + 3 * i, 50 + 2 * i);     // snow
    for (int i = 0; i < 38; ++i) {                                                                   // text ramp
        // Rises from 0 to 18 and falls back to 0, so entries 200-237 mirror around the middle and
        // both ends match.
        const int up = i < 19 ? i : 37 - i;
        image.palette[200 + i] = Six(40 + up, 24 + 2 * up, 2 * up);
    }
    for (int i = 0; i < 8; ++i) image.palette[240 + i] = Six(63, 8 + 7 * i, 8 + 5 * i);
    constexpr int kSingles[8][3] = {{63, 0, 0},  {0, 63, 0},  {0, 0, 63},   {63, 63, 0},
                                    {0, 63, 63}, {63, 0, 63}, {50, 50, 63}, {63, 63, 63}};
    for (int i = 0; i < 8; ++i) image.palette[248 + i] = Six(kSingles[i][0], kSingles[i][1], kSingles[i][2]);

    image.pixels.assign(320 * 200, 0);
    // A fixed seed puts the stars in the same places on each run. The product wraps at 32 bits,
    // and the upper half is used because the low bits of such a generator repeat quickly.
    std::uint32_t seed = 12345;
    const auto random = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The snow line stays between rows 132 and 168. Below it the shade moves on every 6
            // rows until it stops at entry 63.
            const double hill = 150 + 12 * std::sin(x / 37.0) + 6 * std::sin(x / 13.0 + 1);
            std::uint8_t c;
            if (y >= hill) {
                c = static_cast<std::uint8_t>(56 + std::min(7, static_cast<int>((y - hill) / 6)));
            } else {
                // Spreads 16 shades over 150 rows. The limit matters where the snow line dips: row
                // 160 would give 17 and run into the ribbon's entries.
                c = static_cast<std::uint8_t>(16 + std::min(15, y * 16 / 150));
                const double ribbon = 45 + 18 * std::sin(x / 41.0) + 8 * std::sin(x / 17.0);
                const double d = y - ribbon;
                // Colours change every 6 columns and every 3 rows, which slants the bands. At x 60
                // in the ribbon's centre the index is 10 + 3 = 13, entry 45.
                if (d > -10 && d < 10) c = static_cast<std::uint8_t>(32 + (x / 6 + static_cast<int>(d + 10) / 3) % 16);
            }
            image.pixels[static_cast<std::size_t>(y) * 320 + x] = c;
        }
    }
    for (int star = 0; star < 90; ++star) {
        // Rows stop at 129, above the highest snow line at 132, so no star lands on the snow.
        const int x = static_cast<int>(random() % 320), y = static_cast<int>(random() % 130);
        image.pixels[static_cast<std::size_t>(y) * 320 + x] = static_cast<std::uint8_t>(48 + star % 8);
    }
    return image;
}

// A font sheet with the BIOS font of `rows` rows a glyph drawn in the top of each cell.
png::IndexedImage FontTemplate(std::span<const std::uint8_t> font, int rows) {
    using scroller::source::kCellHeight, scroller::source::kCellWidth, scroller::source::kSheetHeight,
        scroller::source::kSheetWidth;
    png::IndexedImage sheet;
    sheet.width = kSheetWidth;
    sheet.height = kSheetHeight;
    sheet.pixels.assign(static_cast<std::size_t>(kSheetWidth) * kSheetHeight, 0);
    sheet.palette = {{0, 0, 0}, {255, 255, 255}};
    for (int ch = 0; ch < 256; ++ch) {
        // Sixteen characters to a row: 65 goes to column 1, row 4. The font must hold 256 * rows
        // bytes, and rows may not exceed the cell height or glyphs would run into the cell below.
        const int left = ch % 16 * kCellWidth, top = ch / 16 * kCellHeight;
        for (int row = 0; row < rows; ++row) {
            const std::uint8_t bits = font[static_cast<std::size_t>(ch * rows + row)];
            for (int x = 0; x < 8; ++x) {
                // The top bit of a font byte is the leftmost pixel.
                if (bits & (0x80u >> x)) sheet.pixels[static_cast<std::size_t>(top + row) * kSheetWidth + left + x] = 1;
            }
        }
    }
    return sheet;
}

}  // namespace

// README.txt comes first and is therefore the file named when a set already exists in the
// directory.
std::vector<SourceFile> StarterSet() {
    return {
        {"README.txt", Bytes(data::StarterReadme)},
        {"config.txt", Bytes(data::StarterConfig)},
        {"script.txt", Bytes(data::StarterScript)},
        {"tune.txt", Bytes(data::StarterTune)},
        {"fonts/font3.png", PngBytes(FontTemplate(pc::fonts::RomFont8x8, 8))},
        {"fonts/font4.png", PngBytes(FontTemplate(pc::fonts::RomFont8x16, 16))},
        {"picture.png", PngBytes(StarterPicture())},
    };
}

// An unknown name gives an empty list, not an exception, so the caller can tell it by emptiness.
std::vector<SourceFile> ExportedSet(std::string_view name) {
    if (name == "builtin") return {{"picture.png", Bytes(data::BuiltinPicturePng)}};
    if (name != "showcase") return {};
    return {
        {"config.txt", Bytes(data::ShowcaseConfig)},     {"script.txt", Bytes(data::ShowcaseScript)},
        {"tune.txt", Bytes(data::ShowcaseTune)},         {"fonts/font3.png", Bytes(data::ShowcaseFont3)},
        {"fonts/font4.png", Bytes(data::ShowcaseFont4)}, {"picture.png", Bytes(data::BuiltinPicturePng)},
    };
}

void WriteSourceFiles(const fs::path& directory, const std::vector<SourceFile>& files) {
    for (const SourceFile& file : files) {
        std::error_code error;
        // symlink_status does not follow links, so even a link to nothing counts as existing and
        // is not overwritten.
        if (fs::exists(fs::symlink_status(directory / file.name, error))) {
            throw SourceError((directory / file.name).string(),
                              "exists already; nothing was written (give a new or empty directory)");
        }
    }
    std::vector<std::unique_ptr<OutputFile>> outputs;
    try {
        for (const SourceFile& file : files) {
            std::error_code error;
            fs::create_directories((directory / file.name).parent_path(), error);
            outputs.push_back(std::make_unique<OutputFile>(directory / file.name));
            outputs.back()->write(file.bytes);
        }
        // Commits start only after every file has been written, so a failed write comes before the
        // first commit.
        for (const auto& output : outputs) output->commit();
    } catch (const OutputError& e) {
        throw SourceError(outputs.empty() ? directory.string() : outputs.back()->path().string(), e.reason());
    }
}

}  // namespace xp::scroller_tool
