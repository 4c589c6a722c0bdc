// VGA adapter: 256 KB of display memory in four planes, the registers that
// map it into the CPU's window, the DAC, the input status register and what
// the monitor shows.
//
//  port       dir  register
//  3C0h       W    attribute controller: index (bit 5: palette address
//                  source, 0 blanks the display), then data, alternately
//  3C0h/3C1h  R    attribute index / data of the current index
//  3C2h       W    miscellaneous output (bit 0: CRTC and status at 3Dxh, else 3Bxh)
//  3C2h       R    input status 0 (00h)
//  3C4h/3C5h  R/W  sequencer index / data
//  3C6h-3C9h       DAC (pc/vga_dac.h)
//  3CAh       R    feature control (written at 3BAh/3DAh)
//  3CCh       R    miscellaneous output
//  3CEh/3CFh  R/W  graphics controller index / data
//  3D4h/3D5h  R/W  CRTC index / data (3B4h/3B5h with mono addressing)
//  3DAh       R    input status 1 (3BAh with mono addressing): bit 0 display
//                  disabled, bit 3 vertical retrace (pc/vga_timing.h); resets
//                  the attribute controller to expect an index
//
// Registers that decide what the CPU and the display see:
//  sequencer 01h  clocking mode: bit 5 screen off (the monitor shows black)
//  sequencer 02h  map mask: planes written
//  sequencer 03h  character map select: fonts in plane 2 for attribute bit 3 = 1 / 0
//  sequencer 04h  memory mode: bit 2 sequential (else odd/even writes), bit 3 chain-4
//  graphics  04h  read map select
//  graphics  05h  graphics mode: bit 4 odd/even reads
//  graphics  06h  miscellaneous: bits 2-3 window A000h 128K / A000h 64K / B000h 32K / B800h 32K
//  attribute 00h-0Fh  palette: attribute colour -> DAC index bits 0-5
//  attribute 10h  mode control: bit 0 graphics, bit 2 line graphics (9th dot of
//                 C0h-DFh), bit 3 blink, bit 6 256 colours, bit 7 palette bits 4-5 from 14h
//  attribute 14h  colour select: DAC index bits 6-7 (and 4-5)
//  CRTC 0Ah/0Bh   cursor start (bit 5 off) / end scan line
//  CRTC 0Ch/0Dh   start address;  CRTC 0Eh/0Fh cursor location
// All other registers are kept and read back as written; the write modes,
// logical functions, bit mask and latches are not applied (write mode 0 with
// the bit mask open is what every program here uses).
//
// Memory: plane p, offset o is byte 4o + p of one array. In chain-4 the CPU
// address a reaches plane a & 3 at offset a >> 2, so the mode 13h frame
// buffer is that array itself, linear. Odd/even: even addresses reach plane
// 0 (characters), odd plane 1 (attributes), both at offset a & ~1. The font
// plane 2 holds 32 bytes per character, one per scan line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/attachment.h"
#include "pc/machine_part.h"
#include "pc/port_bus.h"
#include "pc/scheduler.h"
#include "pc/vga_dac.h"
#include "pc/video_memory.h"
#include "pc/zeroed_array.h"

namespace pc {

class Machine;

// What the monitor shows: width x height pixels, 0x00RRGGBB, pixels[y * width + x].
struct RgbFrame {
    int width = 0;
    int height = 0;
    std::array<std::uint32_t, 720 * 400> pixels{};
};

struct TextCell {
    std::uint8_t character = 0, attribute = 0;
};

// The 80 x 25 text page as stored (cursor 0-based, as the CRTC places it).
struct TextScreen {
    std::array<TextCell, 80 * 25> cells{};
    int cursorColumn = 0, cursorRow = 0;
    bool cursorVisible = true;
};

// Called at the start of every vertical retrace (the host presents a frame).
class RetraceListener {
public:
    virtual ~RetraceListener() = default;
    virtual void onRetrace() = 0;
};

class Vga final : public MachinePart, public PortDevice, public VideoMemory, private TimedEvent {
public:
    static constexpr std::size_t kPlaneSize = 0x10000;
    static constexpr std::size_t kMemorySize = 4 * kPlaneSize;

    explicit Vga(Machine& machine);
    void powerOn() override;  // registers and DAC cleared; the BIOS then sets a mode

    // --- what the host and the tests look at -------------------------------
    void render(RgbFrame& out) const;  // the picture at machine.now()
    TextScreen textScreen() const;
    std::uint8_t biosMode() const;  // 13h when the attribute controller is in graphics mode, else 03h
    std::array<std::uint8_t, 768> dac() const { return dac_.entries(); }
    std::uint64_t frameNumber() const;  // vertical retraces since power-on
    [[nodiscard]] Attachment attachRetraceListener(RetraceListener& listener);

    // --- register and memory state (renderer, BIOS, tests) ------------------
    std::uint8_t sequencer(std::uint8_t index) const { return sequencer_[index & 7]; }
    std::uint8_t graphics(std::uint8_t index) const { return graphics_[index & 15]; }
    std::uint8_t attribute(std::uint8_t index) const { return attribute_[index & 31]; }
    std::uint8_t crtc(std::uint8_t index) const { return crtc_[index & 63]; }
    std::uint8_t pelMask() const { return dac_.pelMask(); }
    bool paletteAddressSource() const { return (attributeIndex_ & 0x20) != 0; }
    std::uint8_t planeByte(int plane, std::uint16_t offset) const { return memory_[offset * 4u + (plane & 3)]; }
    // All four planes, byte 4o + p holding plane p at offset o (see above).
    std::span<const std::uint8_t, kMemorySize> memory() const { return memory_.span(); }

    // --- PortDevice ------------------------------------------------------------
    std::uint8_t readPort(std::uint16_t port) override;
    void writePort(std::uint16_t port, std::uint8_t value) override;
    Nanoseconds stableUntil(std::uint16_t port, std::uint8_t mask, Nanoseconds now) override;

    // --- VideoMemory (A0000h-BFFFFh) ---------------------------------------------
    std::uint8_t readVideo(std::uint32_t linear) override;
    void writeVideo(std::uint32_t linear, std::uint8_t value) override;
    void writeVideoBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t count) override;
    void fillVideo(std::uint32_t linear, std::uint8_t value, std::size_t count) override;
    void readVideoBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t count) override;

private:
    struct Window {
        std::uint32_t start = 0, end = 0;  // CPU addresses, end exclusive
    };
    Window window() const;
    bool chain4() const { return (sequencer_[4] & 0x08) != 0; }
    bool colourAddressing() const { return (miscOutput_ & 0x01) != 0; }
    bool isStatusPort(std::uint16_t port) const { return port == (colourAddressing() ? 0x3DA : 0x3BA); }
    bool isCrtcPort(std::uint16_t port) const;
    // The chain-4 fast path: all planes written, the whole range one copy.
    bool linearWrites() const { return chain4() && (sequencer_[2] & 0x0F) == 0x0F; }
    // Odd/even writes (memory mode bit 2 clear, outside chain-4).
    bool oddEven() const { return (sequencer_[4] & 0x04) == 0; }

    void fire(Nanoseconds at) override;  // start of a vertical retrace

    // Input status bits over a stretch of time in which they hold, kept so
    // that a polling loop does not recompute the beam position on every read.
    struct StatusSpan {
        Nanoseconds from = 0, until = 0;  // until: the next change
        std::uint8_t bits = 0;
    };
    const StatusSpan& statusAt(Nanoseconds t);

    Machine& machine_;
    Attachments<RetraceListener> retraceListeners_;

    ZeroedArray<std::uint8_t, kMemorySize> memory_;
    VgaDac dac_;
    std::uint8_t miscOutput_ = 0;
    std::uint8_t featureControl_ = 0;
    std::uint8_t videoEnable_ = 0;
    std::uint8_t sequencerIndex_ = 0;
    std::array<std::uint8_t, 8> sequencer_{};
    std::uint8_t graphicsIndex_ = 0;
    std::array<std::uint8_t, 16> graphics_{};
    std::uint8_t crtcIndex_ = 0;
    std::array<std::uint8_t, 64> crtc_{};
    std::uint8_t attributeIndex_ = 0;  // bits 0-4 index, bit 5 palette address source
    bool attributeExpectsData_ = false;
    std::array<std::uint8_t, 32> attribute_{};
    StatusSpan statusSpan_;
    PortClaim registerPorts_;
    PortClaim crtcPorts_;
};

}  // namespace pc
