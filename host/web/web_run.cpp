/*
 * Runs a virtual PC session on its own Emscripten fiber and trades control with the page. runTo
 * sets target_ and swaps to the fiber; fire, called by the machine's scheduler, swaps back once
 * virtual time has reached that target. In between, onRetrace and consume collect the picture and
 * the sound for the page to take. The two sides share their state without locks, because only one
 * fiber runs at a time.
 */
#include "host/web/web_run.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "host/capture/text_dump.h"
#include "host/run/exit_status.h"
#include "lib/text/seconds.h"
#include "pc/keyboard.h"

namespace host {
namespace {

// Only the address of `words` is stored, so the object must outlive the session. WebRun passes
// *captions_, which is declared before session_ and so is built earlier and destroyed later.
SessionOptions WithShownWords(SessionOptions options, pc::ShownWords& words) {
    options.shownWords = &words;
    return options;
}

}  // namespace

WebRun::WebRun(const std::vector<ProgramInfo>& programs, SessionOptions options)
    : session_(std::make_unique<Session>(programs, WithShownWords(std::move(options), *captions_))),
      activity_(session_->machine(), session_->machine().vga()),
      rgba_(sizeof rgb_->pixels),
      runStack_(kFiberStackBytes / sizeof(StackChunk)),
      runUnwind_(kUnwindBytes),
      pageUnwind_(kUnwindBytes) {
    pc::Machine& m = session_->machine();
    captions_->attach(m);
    captionRetraces_ = m.vga().attachRetraceListener(*captions_);
    retraces_ = m.vga().attachRetraceListener(*this);
    heard_ = m.mixer().attachSink(*this);
    m.scheduler().add(*this);
    // Gives frame() a picture before the first runTo.
    renderNow();
}

WebRun::~WebRun() {
    // A started run still has live objects on the fiber's stack. Running it to its end lets them
    // unwind before runStack_ is freed; a run that never started has nothing there.
    if (started_ && !over_) {
        session_->machine().requestPowerOff();
        runTo(pc::kNever);
    }
}

void WebRun::runTo(pc::Nanoseconds target) {
    if (over_ || target <= now()) return;
    target_ = target;
    // This counts for the first call only: later calls resume inside fire, which sets `due` again
    // from the new target_.
    due = std::min(now() + kPeriodNs, target_);
    if (!started_) {
        started_ = true;
        emscripten_fiber_init(&run_, &WebRun::FiberEntry, this, runStack_.data(), kFiberStackBytes, runUnwind_.data(),
                              runUnwind_.size());
    }
    // The caller's context is captured anew for each call, so the swap back returns to this runTo.
    emscripten_fiber_init_from_current_context(&page_, pageUnwind_.data(), pageUnwind_.size());
    emscripten_fiber_swap(&page_, &run_);
}

void WebRun::FiberEntry(void* self) { static_cast<WebRun*>(self)->runOnFiber(); }

void WebRun::runOnFiber() {
    try {
        const SessionResult result = session_->run();
        // The prompt comes before finish, so an exception thrown there also ends in status 1.
        if (result.end == SessionEnd::Exited) session_->runPrompt();
        finish(result);
    } catch (const std::exception& e) {
        exitStatus_ = 1;
        endMessage_ = std::string("the virtual PC stopped: ") + e.what();
    }
    over_ = true;
    renderNow();
    // A fiber's function never returns: from here on it only hands control back.
    for (;;) emscripten_fiber_swap(&run_, &page_);
}

void WebRun::finish(const SessionResult& result) {
    exitStatus_ = ExitStatus(result, true);
    // Changed vectors take precedence: a run that also hit the time limit reports only them.
    if (!result.changedVectors.empty()) {
        endMessage_ = "interrupt vectors not restored at exit:\n" + DescribeVectorChanges(result);
    } else if (result.end == SessionEnd::TimeLimit) {
        endMessage_ = "powered off at " + xp::SecondsText(result.endSeconds()) + " s of virtual time (max-seconds)";
    }
}

void WebRun::fire(pc::Nanoseconds firedAt) {
    pc::Machine& m = session_->machine();
    // The machine stands still in the middle of this event while the page has control. runTo
    // accepts only a later target, so target_ is ahead of now() when the swap returns.
    if (m.now() >= target_) emscripten_fiber_swap(&run_, &page_);  // until the page's next runTo
    // Fired at 7 ms with a target of 7.4 ms, the next event is due at 7.4 ms, not 8.
    due = std::min(firedAt + kPeriodNs, std::max(target_, m.now()));
}

void WebRun::onRetrace() {
    pc::Machine& m = session_->machine();
    // Asked at every retrace and remembered, so a change seen at a skipped retrace is still drawn
    // later.
    if (activity_.takeChanged()) pictureChanged_ = true;
    if (m.now() + kLastRetraceNs < target_) return;  // another retrace comes before the target
    // Frames 0 to 15 are phase 0 and 16 to 31 phase 1, so a blink is redrawn even when nothing
    // else changed.
    if (!pictureChanged_ && (m.vga().frameNumber() >> kBlinkShift) == shownBlinkPhase_) return;
    renderNow();
}

void WebRun::renderNow() {
    const pc::Vga& vga = session_->machine().vga();
    vga.render(*rgb_);
    const std::size_t pixels = static_cast<std::size_t>(rgb_->width) * static_cast<std::size_t>(rgb_->height);
    for (std::size_t i = 0; i < pixels; ++i) {  // 00RRGGBB to the canvas's bytes R, G, B, A
        const std::uint32_t p = rgb_->pixels[i];
        rgba_[4 * i] = static_cast<std::uint8_t>(p >> 16);
        rgba_[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        rgba_[4 * i + 2] = static_cast<std::uint8_t>(p);
        rgba_[4 * i + 3] = 0xFF;
    }
    pictureChanged_ = false;
    shownBlinkPhase_ = vga.frameNumber() >> kBlinkShift;
    ++frameSerial_;
}

void WebRun::consume(const std::int16_t* samples, std::size_t frames) {
    // Dividing by 32768 maps -32768 to -1 and 16384 to 0.5; the largest sample, 32767, stays just
    // below 1.
    for (std::size_t i = 0; i < frames; ++i) audio_.push_back(static_cast<float>(samples[i]) / 32768.0f);
    if (audio_.size() > kAudioCapFrames) {
        audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(audio_.size() - kAudioCapFrames));
    }
}

void WebRun::key(const PcKey& key, bool down) {
    // Called from the page while the fiber is suspended, so the key can go straight to the
    // keyboard without a queue.
    if (over_) return;
    pc::Keyboard& keyboard = session_->machine().keyboard();
    if (down) {
        keyboard.pressKey(key.makeCode, key.extended);
    } else {
        keyboard.releaseKey(key.makeCode, key.extended);
    }
}

std::string WebRun::textScreen() {
    const pc::Vga& vga = session_->machine().vga();
    return FormatTextDump(vga.textScreen(), vga.biosMode());
}

}  // namespace host
