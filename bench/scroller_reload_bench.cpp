// How long a watched scroller run takes to go on with saved sources: a copy
// of the showcase's sources is run with --watch, its script is saved again
// (one word changed) every second of virtual time, and for each save the
// wall-clock time of the rebuild (in memory, take-over, seek) is measured.
// In a window the save is taken up in virtual time: at the next frame (1/35
// s on the default machine) or, during an S w wait, at its next timer tick
// (1/18.2 s); the new content then starts and its picture goes to the
// screen, a copy of 64,000 bytes that takes the machine's VGA its own time.
// The worst take-up, the rebuild and their sum are printed against the
// target of 100 ms, and the copy's time after it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/run/session.h"
#include "pc/machine.h"
#include "pc/profile.h"
#include "pc/video_memory.h"
#include "scroller/content.h"
#include "scroller/studio_test_support.h"

namespace {

using scroller::testing::Studio;
using scroller::testing::StudioChoice;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The wall-clock time of the last whole-picture copy (the take-over's).
class PictureCopies final : public pc::VideoObserver {
public:
    void onVideoWrite(const pc::VideoWrite& write) override {
        if (write.count == scroller::kPictureBytes) last = Clock::now(), virtualNs = write.time;
    }
    Clock::time_point last{};
    pc::Nanoseconds virtualNs = 0;
};

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / "xp_scroller_reload_bench";
    fs::remove_all(dir);
    fs::copy(XP_SHOWCASE_SOURCES, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "script.txt");
    const std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    host::ProgramInfo program = Studio();
    const std::string content = dir.string();
    program.run = Studio(StudioChoice(content, true)).run;
    constexpr int kSaves = 30;
    host::Session session(program, {.maxSeconds = 10.0 + kSaves + 1});
    PictureCopies copies;
    std::vector<double> wallMs, frameMs;
    Clock::time_point written{};
    pc::Nanoseconds writtenAt = 0;
    pc::Attachment copiesAttached;
    session.at(1.0, [&](pc::Machine& m) { copiesAttached = m.attachVideoObserver(copies); });
    for (int i = 0; i <= kSaves; ++i) {
        const double t = 10.0 + i;
        if (i > 0) {
            session.at(t - 0.01, [&](pc::Machine&) {
                wallMs.push_back(std::chrono::duration<double, std::milli>(copies.last - written).count());
                frameMs.push_back(static_cast<double>(copies.virtualNs - writtenAt) / 1e6);
            });
        }
        if (i == kSaves) break;
        session.at(t, [&, i](pc::Machine& m) {
            std::string edited = script;
            edited.replace(edited.find("MERRY"), 5, i % 2 ? "MERRY" : "merry");
            std::ofstream(dir / "script.txt") << edited;
            written = Clock::now();
            writtenAt = m.now();
        });
    }
    if (std::getenv("XP_BENCH_VERBOSE") == nullptr) ::fclose(stderr);  // the run's "rebuilt" lines
    session.run();
    fs::remove_all(dir);

    std::sort(wallMs.begin(), wallMs.end());
    const double median = wallMs[wallMs.size() / 2], worst = wallMs.back();
    const double copyMs = static_cast<double>(scroller::kPictureBytes / 2 * pc::DefaultProfile().videoWordNs) / 1e6;
    double takeUp = 0;
    for (double f : frameMs) takeUp = std::max(takeUp, f - copyMs);
    std::printf("reloads: %zu of the showcase's sources\n", wallMs.size());
    std::printf("rebuild, take-over and seek: median %.2f ms, worst %.2f ms (wall clock)\n", median, worst);
    std::printf("save taken up after: at most %.1f ms of virtual time (next frame, or next tick in a wait)\n", takeUp);
    std::printf("save to new content running in a window: at most %.1f ms (target 100 ms): %s\n", takeUp + worst,
                takeUp + worst <= 100.0 ? "ok" : "SLOW");
    std::printf("then the picture's copy to the screen: %.1f ms on %s\n", copyMs,
                std::string(pc::DefaultProfile().name).c_str());
    return takeUp + worst <= 100.0 ? 0 : 1;
}
