// Notices whether anything that the picture depends on may have changed:
// sits between the machine and the VGA for video memory and watches the VGA's
// ports. The window re-renders only then (or when the text blink phase
// moves), so a still screen costs next to nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "pc/port_bus.h"
#include "pc/vga.h"
#include "pc/video_memory.h"

namespace host {

class VideoActivity final : public pc::VideoMemory, public pc::PortObserver {
public:
    VideoActivity(pc::Machine& machine, pc::Vga& vga);
    ~VideoActivity() override;
    VideoActivity(const VideoActivity&) = delete;
    VideoActivity& operator=(const VideoActivity&) = delete;

    // True once after any change since the last call.
    bool takeChanged() {
        const bool changed = changed_;
        changed_ = false;
        return changed;
    }

    std::uint8_t readVideo(std::uint32_t linear) override { return vga_.readVideo(linear); }
    void writeVideo(std::uint32_t linear, std::uint8_t value) override {
        changed_ = true;
        vga_.writeVideo(linear, value);
    }
    void writeVideoBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t count) override {
        changed_ = true;
        vga_.writeVideoBlock(linear, src, count);
    }
    void fillVideo(std::uint32_t linear, std::uint8_t value, std::size_t count) override {
        changed_ = true;
        vga_.fillVideo(linear, value, count);
    }
    void readVideoBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t count) override {
        vga_.readVideoBlock(linear, dst, count);
    }

    void onPortAccess(const pc::PortAccess& access) override {
        // Writes to the VGA's registers: 3B4h-3B5h (mono CRTC) and 3C0h-3DFh.
        if (access.kind != pc::PortAccessKind::In && access.port >= 0x3B0 && access.port <= 0x3DF) changed_ = true;
    }

private:
    pc::Machine& machine_;
    pc::Vga& vga_;
    bool changed_ = true;
};

}  // namespace host
