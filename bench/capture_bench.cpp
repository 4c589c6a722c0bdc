// Speed of a headless video capture of the whole intro (Escape at 70 s, so
// both scenes and the closing), in virtual seconds per host second, for the
// lossless .mkv and the .mp4 at both sizes (1280 x 960 and native 320 x 200);
// each file is checked with ffprobe for its frame count and its length.
//
//   build/bin/capture_bench [seconds]     (default: the whole intro)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/main/program_main.h"
#include "intro/intro.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Probe(const std::string& file) {
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v -show_entries "
        "stream=nb_read_frames:format=duration -of csv=p=0 '" +
        file + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    for (char& c : out) c = c == '\n' ? ' ' : c;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string limit = argc > 1 ? argv[1] : "200";
    const auto dir = std::filesystem::temp_directory_path() / ("xp_capture_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* extension : {".mkv", ".mp4"}) {
        for (const char* size : {"display", "native"}) {
            const std::string file = (dir / (std::string("intro-") + size + extension)).string();
            std::vector<std::string> args = {"intro", "--headless", "--keys", "70:esc",         "--max-seconds",
                                             limit,   "--video",    file,     "--capture-size", size};
            std::vector<char*> argv2;
            for (std::string& a : args) argv2.push_back(a.data());
            const Clock::time_point start = Clock::now();
            const int status = host::ProgramMain(static_cast<int>(argv2.size()), argv2.data(), {"INTRO", &intro::Run});
            const double host = std::chrono::duration<double>(Clock::now() - start).count();
            // ffprobe's count of video frames, then the file's length in seconds.
            const std::string probe = Probe(file);
            long frames = 0;
            double virtualSeconds = 0;
            if (std::sscanf(probe.c_str(), "%ld %lf", &frames, &virtualSeconds) != 2) virtualSeconds = 0;
            std::printf("%-4s %-8s status %3d  %8.2f s host  %6.2f virtual s / host s  ffprobe frames, duration: %s\n",
                        extension, size, status, host, virtualSeconds / host, probe.c_str());
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
