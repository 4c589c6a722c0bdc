// Speed of the virtual PC and cost of real-time running:
//  (a) virtual seconds per host second of a retrace-paced loop that copies
//      10,880 bytes to video memory per frame in mode 13h (target >= 200);
//  (b) the host CPU share of a real-time run of a program that only polls for
//      a key, over about 5 wall seconds (target < 2 % of one core): the
//      window's pacing without a window, and the real window when a display
//      is available (e.g. under xvfb-run); and the end screen waiting for its
//      key in real time without a window (target < 0.5 %: pacing only).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "endpic/end_screen.h"
#include "host/options/command_line.h"
#include "host/run/session.h"
#include "host/testing/test_programs.h"
#include "host/window/host_sync.h"
#include "host/window/window.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace tp = host::test_programs;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RetraceLoopThroughput(const pc::MachineProfile& profile) {
    constexpr double kVirtualSeconds = 60;
    host::Session session(tp::kRetraceBands, {.profile = profile, .maxSeconds = kVirtualSeconds});
    const std::uint64_t firstFrame = session.machine().vga().frameNumber();
    const Clock::time_point start = Clock::now();
    const host::SessionResult result = session.run();
    const double host = Seconds(Clock::now() - start);
    const double frames = static_cast<double>(session.machine().vga().frameNumber() - firstFrame);
    std::printf("(a) %-10s retrace loop, %d bytes per frame: %.0f virtual s per host s (%.1f frames per virtual s)%s\n",
                std::string(profile.name).c_str(), tp::kBandBytes, result.endSeconds() / host,
                frames / result.endSeconds(), profile.name == pc::DefaultProfile().name ? "  [target >= 200]" : "");
}

// A headless real-time run of `program`, CPU measured from 1 s to 6 s.
double PacedCpuShare(const host::ProgramInfo& program, double& wall) {
    constexpr double kFrom = 1.0, kTo = 6.0;
    double cpu0 = 0, cpu1 = 0;
    Clock::time_point wall0, wall1;
    host::Session session(program, {.keys = {{kTo + 0.1, 0x39}}});
    host::HostSync sync(session.machine(), nullptr, nullptr);
    session.at(kFrom, [&](pc::Machine&) {
        cpu0 = CpuSeconds();
        wall0 = Clock::now();
    });
    session.at(kTo, [&](pc::Machine&) {
        cpu1 = CpuSeconds();
        wall1 = Clock::now();
    });
    sync.start();
    session.run();
    wall = Seconds(wall1 - wall0);
    return 100.0 * (cpu1 - cpu0) / wall;
}

void PacingCpuShares() {
    double wall = 0;
    double share = PacedCpuShare(tp::kKeyWait, wall);
    std::printf(
        "(b) pacing without a window: key-polling program: %.2f %% of one core over %.1f wall s  [target < 2 %%]\n",
        share, wall);
    share = PacedCpuShare({"ENDPIC", &endpic::Run}, wall);
    std::printf(
        "(b) pacing without a window: the end screen waiting: %.2f %% of one core over %.1f wall s  [target < 0.5 %%]\n",
        share, wall);
}

// The whole window front end, as the key-polling program runs in it; the
// machine runs on a thread of its own, so the sampling is by the wall clock.
void WindowCpuShare() {
    constexpr double kFrom = 1.0, kTo = 6.0;
    double cpu0 = 0, cpu1 = 0;
    Clock::time_point wall0, wall1;
    host::HostOptions options;
    options.keys = {{kTo + 0.5, 0x39}};
    options.maxSeconds = kTo + 2;
    std::thread sampler([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(kFrom));
        cpu0 = CpuSeconds();
        wall0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kTo - kFrom));
        cpu1 = CpuSeconds();
        wall1 = Clock::now();
    });
    const int status = host::RunInWindow({tp::kKeyWait}, options, "pc_bench");
    sampler.join();
    if (status == 1) {
        std::printf("(b) window: no display; run under xvfb-run to measure it\n");
        return;
    }
    const double wall = Seconds(wall1 - wall0);
    std::printf("(b) window (and audio): key-polling program: %.2f %% of one core over %.1f wall s  [target < 2 %%]\n",
                100.0 * (cpu1 - cpu0) / wall, wall);
}

}  // namespace

// Arguments choose parts: throughput, pacing, window (default: all).
int main(int argc, char** argv) {
    const auto wanted = [&](std::string_view part) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i) {
            if (part == argv[i]) return true;
        }
        return false;
    };
    if (wanted("throughput")) {
        for (const pc::MachineProfile& profile : pc::AllProfiles()) RetraceLoopThroughput(profile);
    }
    if (wanted("pacing")) PacingCpuShares();
    if (wanted("window")) WindowCpuShare();
    return 0;
}
