// The host options every program accepts (the programs themselves take none).
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/session.h"
#include "pc/profile.h"

namespace host {

struct ScreenshotRequest {
    double seconds = 0;
    std::filesystem::path file;
};

struct HostOptions {
    bool headless = false;
    const pc::MachineProfile* machine = &pc::DefaultProfile();
    std::vector<ScriptedKey> keys;
    double maxSeconds = 0;  // 0: no limit
    std::vector<ScreenshotRequest> screenshots;
    std::filesystem::path textDump;
    std::filesystem::path wav;
    std::filesystem::path audio;  // --audio: the format by the name's extension
    std::filesystem::path oplCapture;
    std::string oplCore;
    bool noAdlib = false;
    bool noSoundBlaster = false;
    int scale = 0;  // window scale; 0: the largest that fits the display
    bool fullscreen = false;
    std::string content;  // --content NAME|DIR; empty: the program's built-in set
};

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    HostOptions options;
    std::string error;  // one line naming the option, for Action::Error
};

// `args` without the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string HelpText(std::string_view programName);
std::string VersionText(std::string_view programName);

// The session's part of the options (profile, keys, time limit, sound, FM core).
SessionOptions ToSessionOptions(const HostOptions& options);

}  // namespace host
