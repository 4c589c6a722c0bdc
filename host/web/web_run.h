// One program's run in the browser page. The session runs on a fiber of its
// own; the page runs it up to the instants it asks for (its clock, or a
// test's) and gets control back there, with the picture as RGBA re-rendered
// at the last retrace before each instant when it may have changed, and the
// audio made since it last took it. Keys reach the machine at the current
// virtual time. After the program has ended, the DOS prompt stands below
// what it left until a key, as in the window; then the run is over.
#pragma once

#include <emscripten/fiber.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/capture/caption_writer.h"
#include "host/options/key_map.h"
#include "host/run/display_change_watch.h"
#include "host/run/program_info.h"
#include "host/run/session.h"
#include "pc/mixer.h"
#include "pc/scheduler.h"
#include "pc/vga.h"

namespace host {

class WebRun final : public pc::TimedEvent, public pc::RetraceListener, public pc::AudioSink {
public:
    // The page's link to the run is checked every millisecond of virtual time.
    static constexpr pc::Nanoseconds kPeriodNs = 1'000'000;
    // A retrace closer than this to the target is the last before it (70 Hz modes).
    static constexpr pc::Nanoseconds kLastRetraceNs = 15'000'000;
    // The VGA blinks the cursor every 16 frames and characters every 32.
    static constexpr int kBlinkShift = 4;
    // Audio the page has not taken is kept up to this much, the oldest dropped.
    static constexpr std::size_t kAudioCapFrames = pc::Mixer::kSampleRate;

    // Throws std::invalid_argument when the options name an unknown FM core.
    WebRun(const std::vector<ProgramInfo>& programs, SessionOptions options);
    // Powers the machine off and lets the run unwind on its fiber.
    ~WebRun() override;
    WebRun(const WebRun&) = delete;
    WebRun& operator=(const WebRun&) = delete;

    // Runs virtual time up to `target` or until the run is over.
    void runTo(pc::Nanoseconds target);
    pc::Nanoseconds now() { return session_->machine().now(); }

    bool over() const { return over_; }
    int exitStatus() const { return exitStatus_; }  // once over
    // Once over: why the run ended, when not simply by the program's exit
    // (time limit, vectors left changed, the virtual PC stopped); else empty.
    const std::string& endMessage() const { return endMessage_; }

    void key(const PcKey& key, bool down);

    // The picture: width x height RGBA pixels; the serial counts re-renders.
    const std::uint8_t* frame() const { return rgba_.data(); }
    int frameWidth() const { return rgb_->width; }
    int frameHeight() const { return rgb_->height; }
    std::uint32_t frameSerial() const { return frameSerial_; }
    // Renders the picture as it stands at this very instant.
    void renderNow();

    // Mono samples at pc::Mixer::kSampleRate, -1...1, since the last clearAudio().
    std::span<const float> audio() const { return audio_; }
    void clearAudio() { audio_.clear(); }

    // The text page in the text dump's format.
    std::string textScreen();
    // The text a viewer can read now, as the native captions' current cue
    // (the text page's lines, or the words of a picture's scroll line).
    std::string captionText() const { return captions_->shownText(); }

    void fire(pc::Nanoseconds due) override;
    void onRetrace() override;
    void consume(const std::int16_t* samples, std::size_t frames) override;

private:
    static void FiberEntry(void* self);
    [[noreturn]] void runOnFiber();
    void finish(const SessionResult& result);

    static constexpr std::size_t kFiberStackBytes = 4 << 20;
    // The compiler takes the stack pointer to be 16-byte aligned (it adds to
    // frame addresses with OR); malloc aligns to 8 only, so the fiber's stack
    // is made of aligned chunks.
    struct alignas(16) StackChunk {
        char bytes[16];
    };
    static constexpr std::size_t kUnwindBytes = 1 << 20;

    // The captions before the session that tells them the words; the session
    // next: it outlives the parts that hold on to its machine.
    std::unique_ptr<CaptionWriter> captions_ = std::make_unique<CaptionWriter>(std::filesystem::path(), CaptureRange{});
    std::unique_ptr<Session> session_;
    VideoActivity activity_;
    pc::Attachment retraces_;
    pc::Attachment captionRetraces_;
    pc::Attachment heard_;  // the run and the prompt after it
    std::unique_ptr<pc::RgbFrame> rgb_ = std::make_unique<pc::RgbFrame>();
    std::vector<std::uint8_t> rgba_;
    std::uint32_t frameSerial_ = 0;
    bool pictureChanged_ = true;
    std::uint64_t shownBlinkPhase_ = 0;
    std::vector<float> audio_;

    pc::Nanoseconds target_ = 0;
    bool started_ = false;
    bool over_ = false;
    int exitStatus_ = 0;
    std::string endMessage_;

    emscripten_fiber_t page_{};
    emscripten_fiber_t run_{};
    std::vector<StackChunk> runStack_;
    std::vector<char> runUnwind_, pageUnwind_;
};

}  // namespace host
