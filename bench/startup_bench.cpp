// Start-up: `endpic --help` (target <= 3 ms) and `intro --headless
// --max-seconds 0.01` (target <= 5 ms), wall time from spawn to exit, the
// median of many runs; with several BIN_DIRs (say, before and after a change)
// the runs take turns.
//
//   build/bin/startup_bench [runs [BIN_DIR...]]     (default: 41 runs, the programs next to the bench)
#include <spawn.h>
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

// Milliseconds from spawn to exit; output to /dev/null.
double RunOnce(std::vector<std::string> args) {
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
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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
    std::vector<std::vector<double>> help(bins.size()), headless(bins.size()), nothing(bins.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t b = 0; b < bins.size(); ++b) {
            help[b].push_back(RunOnce({bins[b] + "/endpic", "--help"}));
            headless[b].push_back(RunOnce({bins[b] + "/intro", "--headless", "--max-seconds", "0.01"}));
            nothing[b].push_back(RunOnce({"/bin/true"}));
        }
    }
    for (std::size_t b = 0; b < bins.size(); ++b) {
        std::printf(
            "%s: endpic --help %.2f ms (target <= 3), intro --headless --max-seconds 0.01 %.2f ms (target <= 5); "
            "/bin/true %.2f ms\n",
            bins[b].c_str(), Median(help[b]), Median(headless[b]), Median(nothing[b]));
    }
    return 0;
}
