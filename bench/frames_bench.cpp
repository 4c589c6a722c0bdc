// --frames at display size against its limit, in one go: a headless run of
// the intro's first seconds with --frames DIR (1280 x 960 PNGs), then the
// same pictures, decoded from those PNGs into memory, written as PNGs by the
// same number of threads with the same library calls alone (no machine, no
// scaling). Prints both times and their ratio (pool alone / capture: 1.0
// means the capture runs at the encoders' speed), the median of the rounds.
//
//   build/bin/frames_bench [seconds [rounds [BIN_DIR...]]]
//
// Default: 5 s, 3 rounds, the intro next to the bench. With several BIN_DIRs
// (say, before and after a change) each round runs each one's intro in turn.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/capture/screenshot.h"
#include "lib/png/png_image.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The pictures of DIR's PNGs (000000.png, ...) as 0x00RRGGBB pixels, in order.
std::vector<std::vector<std::uint32_t>> Decode(const fs::path& dir) {
    const std::string command = "ffmpeg -v error -i '" + (dir / "%06d.png").string() + "' -f rawvideo -pix_fmt bgr0 -";
    std::vector<std::vector<std::uint32_t>> pictures;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        for (;;) {
            std::vector<std::uint32_t> pixels(std::size_t{host::kScreenshotWidth} * host::kScreenshotHeight);
            if (std::fread(pixels.data(), 4, pixels.size(), pipe) != pixels.size()) break;
            pictures.push_back(std::move(pixels));
        }
        ::pclose(pipe);
    }
    return pictures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string seconds = argc > 1 ? argv[1] : "5";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<std::string> bins;
    for (int i = 3; i < argc; ++i) bins.emplace_back(argv[i]);
    if (bins.empty()) bins.push_back(fs::read_symlink("/proc/self/exe").parent_path().string());
    // The frames directory's own pool: one thread fewer than the cores, at most 8.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1;
    const fs::path dir = fs::temp_directory_path() / ("xp_frames_bench_" + std::to_string(::getpid()));
    std::vector<std::vector<double>> captures(bins.size()), alone(bins.size()), ratios(bins.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t b = 0; b < bins.size(); ++b) {
            fs::remove_all(dir);
            fs::create_directories(dir / "alone");
            const std::string command = "'" + bins[b] + "/intro' --headless --max-seconds " + seconds + " --frames '" +
                (dir / "frames").string() + "' 2>/dev/null";
            const Clock::time_point start = Clock::now();
            if (std::system(command.c_str()) == -1) return 1;
            captures[b].push_back(Seconds(start));
            const auto pictures = Decode(dir / "frames");
            if (pictures.empty()) {
                std::fprintf(stderr, "frames_bench: cannot decode the frames\n");
                return 1;
            }
            std::atomic<std::size_t> next{0};
            const Clock::time_point encodeStart = Clock::now();
            std::vector<std::thread> pool;
            for (unsigned w = 0; w < workers; ++w) {
                pool.emplace_back([&] {
                    for (std::size_t i; (i = next++) < pictures.size();) {
                        xp::png::WritePixels(dir / "alone" / (std::to_string(i) + ".png"), host::kScreenshotWidth,
                                             host::kScreenshotHeight, pictures[i]);
                    }
                });
            }
            for (std::thread& t : pool) t.join();
            alone[b].push_back(Seconds(encodeStart));
            ratios[b].push_back(alone[b].back() / captures[b].back());
            std::printf("round %d %s: %zu frames, capture %.3f s, %u libpng threads alone %.3f s, ratio %.2f\n",
                        round + 1, bins[b].c_str(), pictures.size(), captures[b].back(), workers, alone[b].back(),
                        ratios[b].back());
        }
    }
    for (std::size_t b = 0; b < bins.size(); ++b) {
        std::printf("median %s: capture %.3f s, pool alone %.3f s, ratio %.2f (target >= 0.8)\n", bins[b].c_str(),
                    Median(captures[b]), Median(alone[b]), Median(ratios[b]));
    }
    fs::remove_all(dir);
    return 0;
}
