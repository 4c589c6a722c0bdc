// What the window's own keys (host/window/hotkey_action.h) do, on the machine thread
// at the virtual instant the key is applied, in the capture folder
// (host/capture/capture_folder.h), made at the first file:
//
//   screenshot    intro-0001.png (the next free number)
//   WAV           start / stop intro-0001.wav
//   DRO           start / stop intro-0001.dro, from the FM registers as they stand
//   video         start / stop intro-0001.mp4 (or .mkv, --hotkey-video), with the sound playing
//   pause         pause / resume (HostSync holds virtual time and the sound)
//
// The window's title shows the program and what is being recorded (only
// what is being written), or that the PC is paused. Each start, stop and
// failure is a short message for the picture (`showMessage`) and a line on
// stderr, both naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/capture/audio_file_writer.h"
#include "host/capture/retrace_capture.h"
#include "host/capture/screenshot.h"
#include "host/capture/video_recording.h"
#include "host/window/host_sync.h"
#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/vga.h"

namespace host {

class WindowHotkeys final : public HotkeyTarget, public pc::AudioSink, public pc::RetraceListener {
public:
    struct Settings {
        std::filesystem::path folder;  // where the files go
        CaptureSize screenshotSize = CaptureSize::Display;
        std::string videoFormat = "mp4";  // the video's extension without the dot
        CaptureSize videoSize = CaptureSize::Display;
    };
    using TextCall = std::function<void(const std::string&)>;

    // `program`: the files' prefix; `title`: the window's own title, to which
    // the state is added; `setTitle` hands the whole title to the window,
    // `showMessage` a line to show over the picture for a while.
    WindowHotkeys(pc::Machine& machine, std::string program, Settings settings, std::string title, TextCall setTitle,
                  TextCall showMessage = {});
    ~WindowHotkeys() override;
    WindowHotkeys(const WindowHotkeys&) = delete;
    WindowHotkeys& operator=(const WindowHotkeys&) = delete;

    void act(HotkeyAction action) override;
    bool paused() const override { return paused_; }

    // What the command line records while it records ("video", "WAV"), for the title.
    void setRecorded(std::vector<std::string> recorded);
    std::string title() const;

    void consume(const std::int16_t* samples, std::size_t frames) override;
    void onRetrace() override;

    // Stops what is still recording and writes it; false if any file failed.
    bool finish();

    // "intro-0001.png": the number one past the highest of that form in
    // `directory` (so a new file sorts after every older one), from 0001.
    static std::filesystem::path NextFreeName(const std::filesystem::path& directory, const std::string& program,
                                              const std::string& extension);

private:
    void screenshot();
    void toggleWav();
    void toggleDro();
    void toggleVideo();
    void updateTitle();
    void tell(const std::string& message);
    void started(const std::string& what, const std::filesystem::path& file);
    void wrote(const std::string& what, const std::filesystem::path& file);
    void failed(const std::string& what, const std::string& problem);
    // The next free name in the capture folder, which is made first; empty
    // (with the message told) when it cannot be.
    std::filesystem::path nextName(const std::string& what, const std::string& extension);

    pc::Machine& machine_;
    std::string program_;
    Settings settings_;
    std::string title_;
    TextCall setTitle_;
    TextCall showMessage_;
    std::vector<std::string> recorded_;

    std::unique_ptr<AudioFileWriter> wav_;
    std::filesystem::path wavName_;
    bool droRecording_ = false;
    pc::Nanoseconds droStart_ = 0;
    std::filesystem::path droName_;
    FrameTap tap_;  // before the video, whose thread uses its pictures until the video goes
    std::unique_ptr<VideoCapture> video_;
    bool paused_ = false;
    bool failed_ = false;
};

}  // namespace host
