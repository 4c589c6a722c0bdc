// Start-up: `endpic --help` (target <= 3 ms) and `intro --headless
// --max-seconds 0.01` (target <= 5 ms), wall time from spawn to exit, the
// median of many runs; with several BIN_DIRs (say, before and after a change)
// the runs take turns. Each figure also has the processor time the run took
// (user + system, its median), which other work on the machine changes less
// than the wall time.
//
//   build/bin/startup_bench [runs [BIN_DIR...]]     (default: 41 runs, the programs next to the bench)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    double wall = 0;  // ms from spawn to exit
    double cpu = 0;   // ms of user and system time
};

double Milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// One run, its output to /dev/null.
Times RunOnce(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01 /* O_WRONLY */, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 01, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "startup_bench: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const Clock::time_point end = Clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime)};
}

struct Series {
    std::vector<double> wall, cpu;
    void add(const Times& t) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 41;
    std::vector<std::string> bins;
    for (int i = 2; i < argc; ++i) bins.emplace_back(argv[i]);
    if (bins.empty()) bins.push_back(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    std::vector<Series> help(bins.size()), headless(bins.size()), nothing(bins.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t b = 0; b < bins.size(); ++b) {
            help[b].add(RunOnce({bins[b] + "/endpic", "--help"}));
            headless[b].add(RunOnce({bins[b] + "/intro", "--headless", "--max-seconds", "0.01"}));
            nothing[b].add(RunOnce({"/bin/true"}));
        }
    }
    for (std::size_t b = 0; b < bins.size(); ++b) {
        std::printf(
            "%s: endpic --help %.2f ms (target <= 3), intro --headless --max-seconds 0.01 %.2f ms (target <= 5); "
            "/bin/true %.2f ms\n"
            "    processor time: %.2f ms, %.2f ms; /bin/true %.2f ms\n",
            bins[b].c_str(), Median(help[b].wall), Median(headless[b].wall), Median(nothing[b].wall),
            Median(help[b].cpu), Median(headless[b].cpu), Median(nothing[b].cpu));
    }
    return 0;
}
