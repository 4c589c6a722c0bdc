// The choices a run of a program is made with: what the host options set.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/screenshot.h"
#include "host/run/program_description.h"
#include "host/run/session.h"
#include "pc/profile.h"

namespace host {

struct ScreenshotRequest {
    double seconds = 0;
    std::filesystem::path file;
    bool operator==(const ScreenshotRequest&) const = default;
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
    int audioLatencyMs = 45;             // the audio device's latency to start with (it grows after an underrun)
    ProgramOptionValues programOptions;  // the program's own options (host/run/program_description.h)
    bool promptAtEnd = false;            // not an option: the presentation ends at DOS's prompt
    std::vector<std::filesystem::path> settingsFiles;  // not an option: the settings files read, if any
    // Capture: video, frames, machine trace, their size and the stretch of
    // virtual time the outputs cover (toSeconds 0: to the end of the run).
    std::filesystem::path video;
    std::filesystem::path frames;
    std::filesystem::path trace;
    bool traceReads = false;
    CaptureSize captureSize = CaptureSize::Display;
    double fromSeconds = 0;
    double toSeconds = 0;
    // WebVTT captions of the text on screen (--captions).
    std::filesystem::path captions;
    // The window's hotkey captures: their folder (empty: DefaultCaptureFolder()),
    // the video's container (one of HotkeyVideoFormats()) and its size.
    std::filesystem::path captureDir;
    std::string hotkeyVideo = "mp4";
    CaptureSize hotkeyVideoSize = CaptureSize::Display;
    bool operator==(const HostOptions&) const = default;
};

// The containers a hotkey video may be written in, by their extension: the
// first is the default.
std::span<const std::string_view> HotkeyVideoFormats();

// The session's part of the options (profile, keys, time limit, sound, FM core).
SessionOptions ToSessionOptions(const HostOptions& options);

}  // namespace host
