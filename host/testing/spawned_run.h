// A program of build/bin run as a user runs it, in a process of its own: in
// a directory of the test's, with its own settings home, its standard error
// in a file (or closed), for tests of what the whole process leaves behind.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace host::testing {

struct SpawnOptions {
    bool closeStderr = false;
    int stdoutFd = -1;  // a descriptor for its standard output; -1: /dev/null
};

class SpawnedRun {
public:
    // `args[0]` names a program of build/bin (or is a path).
    SpawnedRun(const std::filesystem::path& dir, std::vector<std::string> args, SpawnOptions options = {})
        : errFile_(dir / ".stderr.txt") {
        const std::string program =
            args[0].find('/') == std::string::npos ? std::string(XP_BIN_DIR) + "/" + args[0] : args[0];
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (!std::string_view(*e).starts_with("XDG_CONFIG_HOME=")) env.emplace_back(*e);
        }
        env.push_back("XDG_CONFIG_HOME=" + (std::filesystem::absolute(dir) / "xdg").string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        if (options.stdoutFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, options.stdoutFd, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        if (options.closeStderr) {
            posix_spawn_file_actions_addclose(&actions, 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SpawnedRun() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(errFile_);
    }
    SpawnedRun(const SpawnedRun&) = delete;
    SpawnedRun& operator=(const SpawnedRun&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) const { ::kill(pid_, number); }

    // The exit status; -signal when a signal killed it. A run that outlasts
    // a whole minute is taken as hung, killed and reported as -SIGKILL.
    int wait() {
        int wstatus = 0;
        for (int i = 0; i < 6000 && ::waitpid(pid_, &wstatus, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (::waitpid(pid_, &wstatus, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &wstatus, 0);
        }
        waited_ = true;
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
    }

    std::string err() const {
        std::ifstream in(errFile_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path errFile_;
    pid_t pid_ = -1;
    bool waited_ = false;
};

// Polls until `ready()` holds, for at most a minute (a loaded host is slow,
// a hung one is a failure); whether it came.
template <typename Condition>
bool WaitFor(Condition ready) {
    for (int i = 0; i < 6000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
}

// The temporaries of outputs in `dir` (".NAME.PID.TAG.tmp"), by name.
inline std::vector<std::string> Temporaries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
}

}  // namespace host::testing
