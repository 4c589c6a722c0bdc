// Notices whether anything that the picture depends on may have changed:
// watches the CPU's writes into the video window and its writes to the VGA's
// ports. The window re-renders only then (or when the text blink phase
// moves), so a still screen costs next to nothing.
#pragma once

#include "pc/machine.h"
#include "pc/port_bus.h"
#include "pc/vga.h"
#include "pc/video_memory.h"

namespace host {

class VideoActivity final : public pc::VideoObserver, public pc::PortObserver {
public:
    // Watches `machine`, whose VGA is the one given.
    VideoActivity(pc::Machine& machine, pc::Vga& vga);
    VideoActivity(const VideoActivity&) = delete;
    VideoActivity& operator=(const VideoActivity&) = delete;

    // True once after any change since the last call.
    bool takeChanged() {
        const bool changed = changed_;
        changed_ = false;
        return changed;
    }

    void onVideoWrite(const pc::VideoWrite&) override { changed_ = true; }
    void onPortAccess(const pc::PortAccess& access) override {
        // Writes to the VGA's registers: 3B4h-3B5h (mono CRTC) and 3C0h-3DFh.
        if (access.kind != pc::PortAccessKind::In && access.port >= 0x3B0 && access.port <= 0x3DF) changed_ = true;
    }

private:
    bool changed_ = true;
    pc::Attachment videoWrites_;
    pc::Attachment portWrites_;
};

}  // namespace host
