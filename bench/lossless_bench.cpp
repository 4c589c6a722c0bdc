// Lossless display-size capture against its limit, in one go: a headless run
// of the intro's first seconds with --video FILE.mkv (1280 x 960 FFV1 and
// FLAC), then the same frames, decoded from that file into memory, encoded
// by the same FFV1 encoder alone (no machine, no scaling, no sound). Prints
// both times and their ratio (encoder alone / capture: 1.0 means the capture
// runs at the encoder's speed), the median of the rounds.
//
//   build/bin/lossless_bench [seconds [rounds [BIN_DIR...]]]
//
// Default: 4 s, 3 rounds, the intro next to the bench. With several BIN_DIRs
// (say, before and after a change) each round runs each one's intro in turn.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/capture/screenshot.h"
#include "host/capture/video_file_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string Decode(const std::string& file) {
    const std::string command = "ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt bgr0 -";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::vector<char> buffer(1 << 20);
        std::size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string seconds = argc > 1 ? argv[1] : "4";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<std::string> bins;
    for (int i = 3; i < argc; ++i) bins.emplace_back(argv[i]);
    if (bins.empty()) bins.push_back(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    const auto dir = std::filesystem::temp_directory_path() / ("xp_lossless_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string capture = (dir / "capture.mkv").string();
    std::vector<std::vector<double>> captures(bins.size()), alone(bins.size()), ratios(bins.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t b = 0; b < bins.size(); ++b) {
            const std::string command = "'" + bins[b] + "/intro' --headless --max-seconds " + seconds + " --video '" +
                capture + "' 2>/dev/null";
            const Clock::time_point start = Clock::now();
            if (std::system(command.c_str()) == -1) return 1;
            captures[b].push_back(Seconds(start));

            const std::string frames = Decode(capture);
            const std::size_t frameBytes = std::size_t{host::kScreenshotWidth} * host::kScreenshotHeight * 4;
            if (frames.empty() || frames.size() % frameBytes != 0) {
                std::fprintf(stderr, "lossless_bench: cannot decode %s\n", capture.c_str());
                return 1;
            }
            const Clock::time_point encodeStart = Clock::now();
            {
                host::VideoWriter writer(dir / "alone.mkv", host::CaptureSize::Display);
                for (std::size_t at = 0; at < frames.size(); at += frameBytes) {
                    writer.addFrame({reinterpret_cast<const std::uint32_t*>(frames.data() + at), frameBytes / 4});
                }
                writer.finish();
            }
            alone[b].push_back(Seconds(encodeStart));
            ratios[b].push_back(alone[b].back() / captures[b].back());
            std::printf("round %d %s: %zu frames, capture %.3f s, FFV1 alone %.3f s, ratio %.2f\n", round + 1,
                        bins[b].c_str(), frames.size() / frameBytes, captures[b].back(), alone[b].back(),
                        ratios[b].back());
        }
    }
    for (std::size_t b = 0; b < bins.size(); ++b) {
        std::printf("median %s: capture %.3f s, FFV1 alone %.3f s, ratio %.2f (target >= 0.8)\n", bins[b].c_str(),
                    Median(captures[b]), Median(alone[b]), Median(ratios[b]));
    }
    std::filesystem::remove_all(dir);
    return 0;
}
