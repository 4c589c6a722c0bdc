// Cost of a 1280 x 960 PNG screenshot (target <= 15 ms) and its size, for
// three pictures of the intro (the title, a scene, the closing), a text
// screen full of coloured characters and the end picture, each the median of
// 15 writes, and of the scaling alone (one thread, into a buffer made
// before). Against its limit: libpng alone
// writing the very same file (the screenshot's rows, colour type, bit depth,
// palette and compression, into memory), interleaved with the screenshots;
// the ratio screenshot / libpng alone has the target <= 1.5. The bench checks
// that libpng alone gives the screenshot's bytes, so both do the same work.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "endpic/end_screen.h"
#include "host/capture/screenshot.h"
#include "host/run/session.h"
#include "intro/intro.h"
#include "lib/png/png_image.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CPU's clock rises over the first second of work on many hosts; the
// figures are for a warm one, as a screenshot taken during a run gets.
void WarmUp() {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(1500);
    volatile std::uint64_t sink = 0;
    while (Clock::now() < end) {
        for (int i = 0; i < 100000; ++i) sink = sink + static_cast<std::uint64_t>(i);
    }
}

// Every cell of the 80 x 25 text screen a printable character in its own
// colours: the most the text picture's scaling and encoding can be asked.
void FillTextScreen(pc::Machine& machine) {
    for (std::uint32_t cell = 0; cell < 80 * 25; ++cell) {
        machine.write8(0xB8000 + 2 * cell, static_cast<std::uint8_t>(33 + (cell * 7) % 94));
        machine.write8(0xB8000 + 2 * cell + 1, static_cast<std::uint8_t>(((cell / 80) % 8) << 4 | (1 + cell % 15)));
    }
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A written PNG as libpng gives it back: its header, palette and the rows as stored.
struct StoredPicture {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> bytes;  // the rows, one after another
    std::size_t rowBytes = 0;
};

struct Memory {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

void ReadMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* in = static_cast<Memory*>(png_get_io_ptr(png));
    if (in->bytes->size() - in->at < length) png_error(png, "file ends early");
    std::copy_n(in->bytes->data() + in->at, length, out);
    in->at += length;
}

void AppendMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

bool Decode(const std::vector<std::uint8_t>& file, StoredPicture& picture) {
    Memory in{&file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    const bool ok = [&] {
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_read_fn(png, &in, ReadMemory);
        png_read_info(png, info);
        picture.width = png_get_image_width(png, info);
        picture.height = png_get_image_height(png, info);
        picture.bitDepth = png_get_bit_depth(png, info);
        picture.colourType = png_get_color_type(png, info);
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries) != 0) picture.palette.assign(palette, palette + entries);
        picture.rowBytes = png_get_rowbytes(png, info);
        picture.bytes.resize(picture.rowBytes * picture.height);
        for (png_uint_32 y = 0; y < picture.height; ++y) rows.push_back(&picture.bytes[y * picture.rowBytes]);
        png_read_image(png, rows.data());
        png_read_end(png, info);
        return true;
    }();
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// libpng alone: the stored rows written again into memory with the settings
// the host writes that kind of picture with.
bool EncodeAlone(const StoredPicture& picture, std::vector<std::uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(picture.height);
    for (png_uint_32 y = 0; y < picture.height; ++y)
        rows[y] = const_cast<png_bytep>(&picture.bytes[y * picture.rowBytes]);
    const bool ok = [&] {
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_write_fn(png, &out, AppendMemory, FlushNothing);
        png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (!picture.palette.empty())
            png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE,
                       picture.colourType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_UP : PNG_FILTER_NONE);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        return true;
    }();
    png_destroy_write_struct(&png, &info);
    return ok;
}

const char* Kind(const StoredPicture& picture) {
    return picture.colourType == PNG_COLOR_TYPE_PALETTE ? "palette" : "truecolour";
}

bool Measure(const char* label, const host::ProgramInfo& program, double seconds,
             const std::vector<host::ScriptedKey>& keys, bool fillText = false) {
    host::Session session(program, {.keys = keys, .maxSeconds = seconds});
    session.run();
    if (fillText) FillTextScreen(session.machine());
    auto frame = std::make_unique<pc::RgbFrame>();
    session.machine().vga().render(*frame);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "screenshot_bench.png";
    std::vector<double> ms, scaleMs, aloneMs;
    StoredPicture stored;
    std::vector<std::uint8_t> written, alone;
    std::vector<std::uint32_t> scaled(std::size_t{host::kScreenshotWidth} * host::kScreenshotHeight);
    const auto screenshot = [&] {
        std::string error;
        // A new file each time, as screenshots get (a file replaced makes the
        // file system write the new one's blocks out at once).
        std::filesystem::remove(file);
        const Clock::time_point start = Clock::now();
        if (!host::SaveScreenshot(*frame, file, error)) {
            std::printf("%s: %s\n", label, error.c_str());
            return false;
        }
        const Clock::time_point saved = Clock::now();
        host::ScalePicture(*frame, host::kScreenshotWidth, host::kScreenshotHeight, scaled);
        ms.push_back(Ms(start, saved));
        scaleMs.push_back(Ms(saved, Clock::now()));
        return true;
    };
    const auto libpngAlone = [&] {
        const Clock::time_point start = Clock::now();
        if (!EncodeAlone(stored, alone)) return false;
        aloneMs.push_back(Ms(start, Clock::now()));
        return true;
    };
    if (!screenshot()) return false;
    written = ReadFile(file);
    if (!Decode(written, stored)) {
        std::printf("%s: cannot decode the screenshot\n", label);
        return false;
    }
    if (!libpngAlone() || alone != written) {
        std::printf("%s: libpng alone does not write the screenshot's bytes (%zu against %zu): not the same settings\n",
                    label, alone.size(), written.size());
        return false;
    }
    ms.clear();
    scaleMs.clear();
    aloneMs.clear();
    for (int i = 0; i < 15; ++i) {
        // Each goes first in every other round, so neither always meets a warmer cache.
        const bool ok = i % 2 == 0 ? screenshot() && libpngAlone() : libpngAlone() && screenshot();
        if (!ok) return false;
    }
    const double shot = Median(ms), limit = Median(aloneMs);
    std::printf(
        "%-22s %6.1f ms  [target <= 15 ms]  %5.0f KB %-10s  scaling alone %4.1f ms  libpng alone %5.1f ms"
        "  ratio %.2f [target <= 1.5]\n",
        label, shot, static_cast<double>(written.size()) / 1024.0, Kind(stored), Median(scaleMs), limit, shot / limit);
    std::filesystem::remove(file);
    return true;
}

}  // namespace

int main() {
    WarmUp();
    bool ok = Measure("intro title (3 s)", {"INTRO", &intro::Run}, 3, {});
    ok = Measure("intro scene (23 s)", {"INTRO", &intro::Run}, 23, {}) && ok;
    ok = Measure("intro closing (101 s)", {"INTRO", &intro::Run}, 101, {{100, 0x01}}) && ok;
    ok = Measure("full text screen", {"INTRO", &intro::Run}, 101, {{100, 0x01}}, true) && ok;
    ok = Measure("end picture (2 s)", {"ENDPIC", &endpic::Run}, 2, {}) && ok;
    return ok ? 0 : 1;
}
