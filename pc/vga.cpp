/*
 * Emulates the adapter as register arrays plus one memory array in which the four planes are
 * interleaved. Most port writes just store a value; it takes effect when a later memory access,
 * text snapshot or render reads the register, so mode registers have to be set before display
 * memory is used. CPU addresses are checked against the current window, then mapped by chain-4,
 * odd/even or plain plane addressing, and the block calls must reach the same bytes as the
 * single-byte ones. Status bits and retraces are derived from virtual time.
 */
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"
#include "pc/vga_renderer.h"
#include "pc/vga_timing.h"

namespace pc {

// The CRTC and status ports are claimed at both 3Bxh and 3Dxh, since miscellaneous output bit 0
// can switch between them at run time; the port handlers decide which set answers.
Vga::Vga(Machine& machine)
    : machine_(machine),
      registerPorts_(machine.ports().claimRange(0x3C0, 0x3CF, *this)),
      crtcPorts_(machine.ports().claim({0x3B4, 0x3B5, 0x3BA, 0x3D4, 0x3D5, 0x3DA}, *this)) {
    machine.decodeVideoWindow(*this);
    machine.scheduler().add(*this);
}

// With the map mask at 0, CPU writes reach no plane until a mode is set. The cached status span
// can stay, as it depends on time alone.
void Vga::powerOn() {
    memory_.clear();
    dac_.reset();
    miscOutput_ = featureControl_ = videoEnable_ = 0;
    sequencerIndex_ = graphicsIndex_ = crtcIndex_ = attributeIndex_ = 0;
    sequencer_.fill(0);
    graphics_.fill(0);
    crtc_.fill(0);
    attribute_.fill(0);
    attributeExpectsData_ = false;
}

void Vga::render(RgbFrame& out) const { RenderDisplay(*this, vga_timing::FrameAt(machine_.now()), out); }

TextScreen Vga::textScreen() const {
    TextScreen screen;
    const unsigned start = (crtc_[0x0C] << 8) | crtc_[0x0D];
    for (unsigned i = 0; i < screen.cells.size(); ++i) {
        // Cells lie two offsets apart because odd/even addressing clears the low address bit:
        // start 80 puts the first cell at offset 160. The cast wraps the page at 64K.
        const auto offset = static_cast<std::uint16_t>((start + i) * 2);
        screen.cells[i] = TextCell{planeByte(0, offset), planeByte(1, offset)};
    }
    const unsigned location = (crtc_[0x0E] << 8) | crtc_[0x0F];
    // Counted from the page start: start 80 and location 85 give column 5, row 0. A location
    // before the start wraps to a large number, so 79 gives 65535 and the cursor is reported as
    // not visible.
    const unsigned cell = (location - start) & 0xFFFF;
    screen.cursorColumn = static_cast<int>(cell % 80);
    screen.cursorRow = static_cast<int>(cell / 80);
    const bool enabled = (crtc_[0x0A] & 0x20) == 0 && (crtc_[0x0A] & 0x1F) <= (crtc_[0x0B] & 0x1F);
    screen.cursorVisible = enabled && cell < screen.cells.size();
    return screen;
}

std::uint8_t Vga::biosMode() const { return (attribute_[0x10] & 0x01) != 0 ? 0x13 : 0x03; }

std::uint64_t Vga::frameNumber() const { return vga_timing::RetracesBegun(machine_.now()); }

// The retrace is an event only while someone listens.
Attachment Vga::attachRetraceListener(RetraceListener& listener) {
    if (retraceListeners_.empty()) due = vga_timing::RetraceStart(vga_timing::RetracesBegun(machine_.now()));
    return retraceListeners_.attach(listener);
}

void Vga::fire(Nanoseconds at) {
    // The next due time is set before the listeners run; the check after them stops the event if
    // the last one detached during the call.
    due = vga_timing::RetraceStart(vga_timing::RetracesBegun(at));
    retraceListeners_.forEach([](RetraceListener& listener) { listener.onRetrace(); });
    if (retraceListeners_.empty()) due = kNever;
}

// --- ports ------------------------------------------------------------------

bool Vga::isCrtcPort(std::uint16_t port) const {
    const std::uint16_t base = colourAddressing() ? 0x3D4 : 0x3B4;
    return port == base || port == base + 1;
}

std::uint8_t Vga::readPort(std::uint16_t port) {
    if (port >= 0x3C6 && port <= 0x3C9) return dac_.readPort(port);
    if (isStatusPort(port)) {
        attributeExpectsData_ = false;
        return statusAt(machine_.now()).bits;
    }
    // The index is kept as written and masked only on use, so 4Ch reads back as 4Ch but reaches
    // register 0Ch.
    if (isCrtcPort(port)) return (port & 1) == 0 ? crtcIndex_ : crtc_[crtcIndex_ & 63];
    switch (port) {
        case 0x3C0:
            return attributeIndex_;
        case 0x3C1:
            return attribute_[attributeIndex_ & 0x1F];
        case 0x3C2:
            return 0x00;  // no retrace interrupt pending
        case 0x3C3:
            return videoEnable_;
        case 0x3C4:
            return sequencerIndex_;
        case 0x3C5:
            return sequencer_[sequencerIndex_ & 7];
        case 0x3CA:
            return featureControl_;
        case 0x3CC:
            return miscOutput_;
        case 0x3CE:
            return graphicsIndex_;
        case 0x3CF:
            return graphics_[graphicsIndex_ & 15];
        default:
            return 0xFF;
    }
}

void Vga::writePort(std::uint16_t port, std::uint8_t value) {
    if (port >= 0x3C6 && port <= 0x3C9) {
        dac_.writePort(port, value);
        return;
    }
    if (isStatusPort(port)) {
        featureControl_ = value;
        return;
    }
    if (isCrtcPort(port)) {
        if ((port & 1) == 0) {
            crtcIndex_ = value;
        } else {
            crtc_[crtcIndex_ & 63] = value;
        }
        return;
    }
    switch (port) {
        case 0x3C0:
            // Writing 30h and then 0Ch stores 0Ch in register 10h and leaves bit 5 of the index
            // set, which keeps the display on.
            if (attributeExpectsData_) {
                attribute_[attributeIndex_ & 0x1F] = value;
            } else {
                attributeIndex_ = static_cast<std::uint8_t>(value & 0x3F);
            }
            attributeExpectsData_ = !attributeExpectsData_;
            break;
        case 0x3C2:
            miscOutput_ = value;
            break;
        case 0x3C3:
            videoEnable_ = value;
            break;
        case 0x3C4:
            sequencerIndex_ = value;
            break;
        case 0x3C5:
            sequencer_[sequencerIndex_ & 7] = value;
            break;
        case 0x3CE:
            graphicsIndex_ = value;
            break;
        case 0x3CF:
            graphics_[graphicsIndex_ & 15] = value;
            break;
        default:
            break;
    }
}

// Returns the time until which the masked bits hold; now promises nothing. A mask with only the
// retrace bit can look past the display-disabled changes in between, and a mask with neither bit
// sees no change at all.
Nanoseconds Vga::stableUntil(std::uint16_t port, std::uint8_t mask, Nanoseconds now) {
    if (!isStatusPort(port)) return now;
    const std::uint8_t bits = mask & (vga_timing::kStatusDisplayDisabled | vga_timing::kStatusVerticalRetrace);
    if (bits == vga_timing::kStatusVerticalRetrace) return vga_timing::NextRetraceChange(now);
    if (bits == 0) return kNever;
    return statusAt(now).until;
}

const Vga::StatusSpan& Vga::statusAt(Nanoseconds t) {
    // The span excludes its end, and the initial one from 0 to 0 is empty, so the first call
    // computes. The returned reference is to the cache itself, which a later call may overwrite.
    if (t < statusSpan_.from || t >= statusSpan_.until) {
        statusSpan_ = StatusSpan{t, vga_timing::NextStatusChange(t), vga_timing::StatusBits(t)};
    }
    return statusSpan_;
}

// --- display memory ------------------------------------------------------------

Vga::Window Vga::window() const {
    switch ((graphics_[6] >> 2) & 3) {
        case 0:
            return {0xA0000, 0xC0000};
        case 1:
            return {0xA0000, 0xB0000};
        case 2:
            return {0xB0000, 0xB8000};
        default:
            return {0xB8000, 0xC0000};
    }
}

std::uint8_t Vga::readVideo(std::uint32_t linear) {
    const Window w = window();
    if (linear < w.start || linear >= w.end) return 0xFF;  // nothing decodes it: the bus floats
    const std::uint32_t a = linear - w.start;
    if (chain4()) return memory_[a % kMemorySize];
    // Reads take odd/even from graphics 05h while writes take it from sequencer 04h, so a mode has
    // to set both to match.
    if ((graphics_[5] & 0x10) != 0) {  // odd/even: A0 picks plane 0 or 1 (2 or 3)
        const std::uint32_t plane = (graphics_[4] & 2u) | (a & 1u);
        return memory_[(a & 0xFFFE) * 4 + plane];
    }
    return memory_[(a & 0xFFFF) * 4 + (graphics_[4] & 3u)];
}

void Vga::writeVideo(std::uint32_t linear, std::uint8_t value) {
    const Window w = window();
    if (linear < w.start || linear >= w.end) return;
    const std::uint32_t a = linear - w.start;
    unsigned planes = sequencer_[2] & 0x0Fu;
    if (chain4()) {
        if ((planes >> (a & 3)) & 1) memory_[a % kMemorySize] = value;
        return;
    }
    // With the window at B8000h and map mask 3, a write to B8003h has a = 3: only plane 1 remains,
    // the offset becomes 2, and the byte lands at 2 * 4 + 1 = 9.
    std::uint32_t offset = a & 0xFFFF;
    if (oddEven()) {  // even addresses to planes 0/2, odd to 1/3
        planes &= (a & 1) != 0 ? 0x0Au : 0x05u;
        offset &= 0xFFFE;
    }
    for (unsigned p = 0; p < 4; ++p) {
        if ((planes >> p) & 1) memory_[offset * 4 + p] = value;
    }
}

// The window and the modes looked up once for the whole block; outside
// chain-4 one plane after another, each through the addresses that reach it
// in order (a later byte at the same offset still wins).
void Vga::writeVideoBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t count) {
    const Window w = window();
    // The 64-bit sum cannot wrap at the top of the address range. Four bytes sent to B7FFEh with
    // the window at B8000h lose their first two, and src moves on by 2 to match.
    const std::uint64_t begin = std::max<std::uint64_t>(linear, w.start);
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{linear} + count, w.end);
    if (begin >= end) return;
    const auto first = static_cast<std::uint32_t>(begin - w.start);
    const auto bytes = static_cast<std::size_t>(end - begin);
    src += begin - linear;
    std::uint8_t* const memory = memory_.span().data();
    const unsigned planes = sequencer_[2] & 0x0Fu;
    if (chain4()) {
        if (planes == 0x0F) {
            std::memcpy(memory + first, src, bytes);
            return;
        }
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::uint32_t a = first + static_cast<std::uint32_t>(i);
            if ((planes >> (a & 3)) & 1) memory[a % kMemorySize] = src[i];
        }
        return;
    }
    const bool pairs = oddEven();
    const std::uint32_t offsetMask = pairs ? 0xFFFE : 0xFFFF;
    for (unsigned p = 0; p < 4; ++p) {
        if (((planes >> p) & 1) == 0) continue;
        std::size_t i = 0, step = 1;
        if (pairs) {  // plane p takes the addresses of its parity
            step = 2;
            // When the block starts on the other parity, this plane's first byte is the second one
            // of the block.
            if ((first & 1) != (p & 1)) i = 1;
        }
        for (; i < bytes; i += step) memory[std::size_t{(first + i) & offsetMask} * 4 + p] = src[i];
    }
}

void Vga::fillVideo(std::uint32_t linear, std::uint8_t value, std::size_t count) {
    if (!linearWrites()) {
        VideoMemory::fillVideo(linear, value, count);
        return;
    }
    const Window w = window();
    const std::uint64_t begin = std::max<std::uint64_t>(linear, w.start);
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{linear} + count, w.end);
    // Without this test a range outside the window would turn a negative length into a huge size.
    if (begin < end)
        std::memset(&memory_[static_cast<std::size_t>(begin - w.start)], value, static_cast<std::size_t>(end - begin));
}

void Vga::readVideoBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t count) {
    // The map mask plays no part in reads, so chain-4 alone allows the direct path.
    if (!chain4()) {
        VideoMemory::readVideoBlock(linear, dst, count);
        return;
    }
    const Window w = window();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t a = std::uint64_t{linear} + i;
        dst[i] = a >= w.start && a < w.end ? memory_[static_cast<std::size_t>(a - w.start)] : std::uint8_t{0xFF};
    }
}

}  // namespace pc
