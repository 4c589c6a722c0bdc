// Cost of a 1280 x 960 PNG screenshot (target <= 15 ms) and its size, for
// three pictures of the intro (the title, a scene, the closing), a text
// screen full of coloured characters and the end picture, each the median of 15 writes, and of the scaling alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "endpic/end_screen.h"
#include "host/capture/screenshot.h"
#include "host/run/session.h"
#include "intro/intro.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

using Clock = std::chrono::steady_clock;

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

void Measure(const char* label, const host::ProgramInfo& program, double seconds,
             const std::vector<host::ScriptedKey>& keys, bool fillText = false) {
    host::Session session(program, {.keys = keys, .maxSeconds = seconds});
    session.run();
    if (fillText) FillTextScreen(session.machine());
    auto frame = std::make_unique<pc::RgbFrame>();
    session.machine().vga().render(*frame);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "screenshot_bench.png";
    std::vector<double> ms, scaleMs;
    for (int i = 0; i < 15; ++i) {
        std::string error;
        const Clock::time_point start = Clock::now();
        if (!host::SaveScreenshot(*frame, file, error)) {
            std::printf("%s: %s\n", label, error.c_str());
            return;
        }
        const Clock::time_point saved = Clock::now();
        const std::vector<std::uint32_t> scaled =
            host::ScalePicture(*frame, host::kScreenshotWidth, host::kScreenshotHeight);
        ms.push_back(std::chrono::duration<double, std::milli>(saved - start).count());
        scaleMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - saved).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(scaleMs.begin(), scaleMs.end());
    std::printf("%-26s %6.1f ms  [target <= 15 ms]  %8.0f KB  (scaling alone %.1f ms)\n", label, ms[ms.size() / 2],
                static_cast<double>(std::filesystem::file_size(file)) / 1024.0, scaleMs[scaleMs.size() / 2]);
    std::filesystem::remove(file);
}

}  // namespace

int main() {
    WarmUp();
    Measure("intro title (3 s)", {"INTRO", &intro::Run}, 3, {});
    Measure("intro scene (23 s)", {"INTRO", &intro::Run}, 23, {});
    Measure("intro closing (101 s)", {"INTRO", &intro::Run}, 101, {{100, 0x01}});
    Measure("full text screen", {"INTRO", &intro::Run}, 101, {{100, 0x01}}, true);
    Measure("end picture (2 s)", {"ENDPIC", &endpic::Run}, 2, {});
    return 0;
}
