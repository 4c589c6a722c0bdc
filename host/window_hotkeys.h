// The window's own keys, which never reach the program:
//
//   Ctrl+F5       screenshot into the current directory (intro-0001.png, the next free number)
//   Ctrl+F6       start / stop a WAV recording (intro-0002.wav ...)
//   Ctrl+F7       start / stop an FM capture (intro-0003.dro ...)
//   Ctrl+Alt+F5   start / stop a video (intro-0004.mkv ...: FFV1 and FLAC)
//   Alt+Pause     pause / resume the virtual PC (its sound stops with it)
//
// The window title shows the program and what is being recorded, or that the
// PC is paused; each file written is named on stderr. Recordings start at the
// virtual moment of the key, a DRO and a video with the sound that is playing.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/frame_tap.h"
#include "host/screenshot.h"
#include "host/video_capture.h"
#include "host/audio_file_writer.h"
#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/vga.h"

namespace host {

class WindowHotkeys final : public pc::AudioSink, public pc::RetraceListener {
public:
    // `recorded`: what the command line records for the whole run ("video", "WAV"), for the title.
    WindowHotkeys(pc::Machine& machine, std::string program, CaptureSize size, std::vector<std::string> recorded,
                  std::function<void()> redraw);
    ~WindowHotkeys() override;
    WindowHotkeys(const WindowHotkeys&) = delete;
    WindowHotkeys& operator=(const WindowHotkeys&) = delete;

    // True when `event` is one of the keys above (press or its release):
    // then it is handled here and the program does not see it. A pause
    // returns only on resume (or when the window is closed).
    bool handle(const SDL_Event& event);

    void consume(const std::int16_t* samples, std::size_t frames) override;
    void onRetrace() override;

    // Stops what is still recording and writes it; false if any file failed.
    bool finish();

    // Which key does what, for a key event: what handle() acts on.
    enum class Action { None, Screenshot, Wav, Dro, Video, Pause };
    static Action ActionFor(SDL_Scancode key, std::uint16_t modifiers);

    // "intro-0001.png": the first name of that form not yet taken in `directory`.
    static std::filesystem::path NextFreeName(const std::filesystem::path& directory, const std::string& program,
                                              const std::string& extension);

private:
    void act(Action action);
    void screenshot();
    void toggleWav();
    void toggleDro();
    void toggleVideo();
    void pause();
    void updateTitle();
    void wrote(const std::filesystem::path& file);
    void failed(const std::string& problem);
    std::filesystem::path nextName(const std::string& extension) const;

    pc::Machine& machine_;
    std::string program_;
    CaptureSize size_;
    std::vector<std::string> recorded_;
    std::function<void()> redraw_;
    std::uint32_t windowId_ = 0;
    std::vector<SDL_Scancode> swallowed_;  // pressed as hotkeys; their release is ours too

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
