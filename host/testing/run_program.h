// A whole program run as its command line would run it, for tests: the exit
// status and what it wrote on stderr.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/main/program_main.h"

namespace host::testing {

struct RunOutcome {
    int status = 0;
    std::string err;
};

// `program`: a ProgramInfo, or a ProgramDescription with its own options.
template <typename Program>
RunOutcome RunProgram(const Program& program, std::vector<std::string> args) {
    args.insert(args.begin(), {"program", "--headless"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    const int status = ProgramMain(static_cast<int>(argv.size()), argv.data(), program);
    return RunOutcome{status, ::testing::internal::GetCapturedStderr()};
}

// Runs a shell command line (a test's fixed one, with ffprobe or ffmpeg): its
// standard output and, in `status`, what pclose says.
inline std::string CommandOutput(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

}  // namespace host::testing
