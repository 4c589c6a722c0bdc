// Renders what the VGA shows at each vertical retrace, on the machine thread,
// and hands it to the window's thread, only when the picture may have
// changed: video memory or VGA registers written, the blink phase moved
// in text mode. Rendering a frame costs
// far less than a frame's time; showing it is the window thread's work, so
// the machine never waits for the display.
#pragma once

#include <cstdint>

#include "host/run/display_change_watch.h"
#include "host/window/triple_buffer.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

class FramePresenter final : public pc::RetraceListener {
public:
    // The VGA blinks the cursor every 16 frames and characters every 32.
    static constexpr int kBlinkShift = 4;

    FramePresenter(pc::Machine& machine, VideoActivity& activity, FrameMailbox& mailbox);

    void onRetrace() override;

private:
    pc::Machine& machine_;
    VideoActivity& activity_;
    FrameMailbox& mailbox_;
    std::uint64_t lastBlinkPhase_ = 0;
};

}  // namespace host
