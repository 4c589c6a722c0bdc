// What the window's own keys (host/window/hotkey_action.h) do, on the machine thread
// at the virtual instant the key is applied:
//
//   screenshot    intro-0001.png in the current directory (the next free number)
//   WAV           start / stop intro-0001.wav
//   DRO           start / stop intro-0001.dro, from the FM registers as they stand
//   video         start / stop intro-0001.mkv (FFV1 and FLAC), with the sound playing
//   pause         pause / resume (HostSync holds virtual time and the sound)
//
// The window's title shows the program and what is being recorded, or that
// the PC is paused; each file written is named on stderr.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/capture/retrace_capture.h"
#include "host/window/host_sync.h"
#include "host/capture/screenshot.h"
#include "host/capture/video_recording.h"
#include "host/capture/audio_file_writer.h"
#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/vga.h"

namespace host {

class WindowHotkeys final : public HotkeyTarget, public pc::AudioSink, public pc::RetraceListener {
public:
    // `program`: the files' prefix; `title`: the window's own title, to which
    // the state is added; `setTitle` hands the whole title to the window.
    WindowHotkeys(pc::Machine& machine, std::string program, CaptureSize size, std::string title,
                  std::function<void(const std::string&)> setTitle);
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
    void wrote(const std::filesystem::path& file);
    void failed(const std::string& problem);
    std::filesystem::path nextName(const std::string& extension) const;

    pc::Machine& machine_;
    std::string program_;
    CaptureSize size_;
    std::string title_;
    std::function<void(const std::string&)> setTitle_;
    std::vector<std::string> recorded_;

    std::unique_ptr<AudioFileWriter> wav_;
    std::filesystem::path wavName_;
    bool droRecording_ = false;
    pc::Nanoseconds droStart_ = 0;
    std::filesystem::path droName_;
    std::unique_ptr<VideoCapture> video_;
    FrameTap tap_;
    bool paused_ = false;
    bool failed_ = false;
};

}  // namespace host
