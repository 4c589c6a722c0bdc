// Cost of a 1280 x 960 PNG screenshot (target <= 15 ms) and its size, for
// three pictures of the intro (the title, a scene, the closing) and the
// end picture, each the median of 15 writes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "endpic/end_screen.h"
#include "host/screenshot.h"
#include "host/session.h"
#include "intro/intro.h"
#include "pc/vga.h"

namespace {

using Clock = std::chrono::steady_clock;

void Measure(const char* label, const host::ProgramInfo& program, double seconds, const std::vector<host::ScriptedKey>& keys) {
    host::Session session(program, {.keys = keys, .maxSeconds = seconds});
    session.run();
    auto frame = std::make_unique<pc::RgbFrame>();
    session.machine().vga().render(*frame);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "screenshot_bench.png";
    std::vector<double> ms;
    for (int i = 0; i < 15; ++i) {
        std::string error;
        const Clock::time_point start = Clock::now();
        if (!host::SaveScreenshot(*frame, file, error)) {
            std::printf("%s: %s\n", label, error.c_str());
            return;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-26s %6.1f ms  [target <= 15 ms]  %8.0f KB\n", label, ms[ms.size() / 2],
                static_cast<double>(std::filesystem::file_size(file)) / 1024.0);
    std::filesystem::remove(file);
}

}  // namespace

int main() {
    Measure("intro title (3 s)", {"INTRO", &intro::Run}, 3, {});
    Measure("intro scene (23 s)", {"INTRO", &intro::Run}, 23, {});
    Measure("intro closing (101 s)", {"INTRO", &intro::Run}, 101, {{100, 0x01}});
    Measure("end picture (2 s)", {"ENDPIC", &endpic::Run}, 2, {});
    return 0;
}
