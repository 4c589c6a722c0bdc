// Puts what the VGA shows into the window at each vertical retrace, at most
// once per host display refresh, and only when the picture may have changed:
// video memory or VGA registers written, the text blink phase moved, or the
// window needs drawing again.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "host/sdl_display.h"
#include "host/video_activity.h"
#include "pc/vga.h"

namespace host {

class FramePresenter final : public pc::RetraceListener {
public:
    // The VGA blinks the cursor every 16 frames and characters every 32.
    static constexpr int kBlinkShift = 4;

    FramePresenter(const pc::Vga& vga, VideoActivity& activity, SdlDisplay& display);

    void onRetrace() override;
    void requestRedraw() { redraw_ = true; }

private:
    using Clock = std::chrono::steady_clock;

    const pc::Vga& vga_;
    VideoActivity& activity_;
    SdlDisplay& display_;
    std::unique_ptr<pc::RgbFrame> shown_ = std::make_unique<pc::RgbFrame>();
    std::unique_ptr<pc::RgbFrame> next_ = std::make_unique<pc::RgbFrame>();
    Clock::time_point epoch_ = Clock::now();
    Clock::duration refreshPeriod_;
    std::int64_t lastSlot_ = -1;
    std::uint64_t lastBlinkPhase_ = 0;
    bool redraw_ = true;
};

}  // namespace host
