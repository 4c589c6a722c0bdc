/*
 * Supplies the engine's built-in settings and converts settings to and from their stored bytes.
 * Encoding and decoding pass through the fields in the same order, each with a running position,
 * and the stored form has no tags or lengths. A field added, moved or resized must therefore
 * change in both directions, and kConfigBytes with it.
 */
#include "scroller/content.h"

namespace scroller {
namespace {

// Plane 2 (the character generator) at A000h, sequential, for reading and writing.
constexpr VgaRegisterSequence kFontPlaneAccess{
    {{{0x02, 0x04}, {0x04, 0x07}}},
    {{{0x05, 0x00}, {0x06, 0x04}, {0x04, 0x02}}},
};
// Colour text mode: planes 0 and 1, odd/even, at B800h.
constexpr VgaRegisterSequence kTextModeAccess{
    {{{0x02, 0x03}, {0x04, 0x03}}},
    {{{0x05, 0x10}, {0x06, 0x0E}, {0x04, 0x00}}},
};
// Mode 2 makes CycleColours skip the slot. The ends are equal, so changing only the mode would
// cycle the whole palette, not one entry.
constexpr CycleSlot kIdleSlot{0x15, 0x15, 0x15, 2, 0};

// Appends at a position that only moves forward; the caller must not write more than kConfigBytes
// bytes.
class Writer {
public:
    explicit Writer(std::array<std::uint8_t, kConfigBytes>& out) : out_(out) {}
    void byte(std::uint8_t v) { out_[at_++] = v; }
    void word(std::uint16_t v) {
        byte(static_cast<std::uint8_t>(v & 0xFF));
        byte(static_cast<std::uint8_t>(v >> 8));
    }
    void sequence(const VgaRegisterSequence& s) {
        // The comma operator fixes the order, index before value, which Reader relies on.
        for (const RegisterPair& p : s.sequencer) byte(p.index), byte(p.value);
        for (const RegisterPair& p : s.graphics) byte(p.index), byte(p.value);
    }

private:
    std::array<std::uint8_t, kConfigBytes>& out_;
    std::size_t at_ = 0;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t, kConfigBytes> in) : in_(in) {}
    std::uint8_t byte() { return in_[at_++]; }
    std::uint16_t word() {
        // The low byte is read in a statement of its own, because the operands of | have no fixed
        // evaluation order and the two bytes could otherwise swap.
        const std::uint8_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    VgaRegisterSequence sequence() {
        VgaRegisterSequence s;
        for (RegisterPair& p : s.sequencer) p.index = byte(), p.value = byte();
        for (RegisterPair& p : s.graphics) p.index = byte(), p.value = byte();
        return s;
    }

private:
    std::span<const std::uint8_t, kConfigBytes> in_;
    std::size_t at_ = 0;
};

}  // namespace

EngineConfig BuiltinEngineConfig() {
    EngineConfig c;
    c.fontPlaneAccess = kFontPlaneAccess;
    c.textModeAccess = kTextModeAccess;
    c.textExitEffect = 0;  // none
    c.entryEffect = 9;     // fade in from black
    c.exitEffect = 10;     // fade out while the scroller runs
    c.cycleSlots.fill(kIdleSlot);
    // Names only fonts 0 and 1; the other six entries are zero until the loop fills them.
    c.fontTable = {FontEntry{8, 3}, FontEntry{14, 2}};
    for (std::size_t font = 2; font < kFontCount; ++font) c.fontTable[font] = FontEntry{16, 6};
    return c;
}

std::array<std::uint8_t, kConfigBytes> EncodeEngineConfig(const EngineConfig& config) {
    // The sizes add up to 2 x 10 for the register sequences, 3 for the effects, 16 x 5 for the
    // slots and 8 x 4 for the fonts: 135.
    std::array<std::uint8_t, kConfigBytes> out{};
    Writer w(out);
    w.sequence(config.fontPlaneAccess);
    w.sequence(config.textModeAccess);
    w.byte(config.textExitEffect);
    w.byte(config.entryEffect);
    w.byte(config.exitEffect);
    for (const CycleSlot& s : config.cycleSlots) {
        // The counter is stored too, so a slot saved partway through its delay resumes from there.
        w.byte(s.first), w.byte(s.last), w.byte(s.delay), w.byte(s.mode), w.byte(s.counter);
    }
    for (const FontEntry& f : config.fontTable) w.word(f.height), w.word(f.selector);
    return out;
}

// The span's fixed extent makes the length part of the type. Every byte lands in a field
// unchanged, so encoding the result gives the same bytes back.
EngineConfig DecodeEngineConfig(std::span<const std::uint8_t, kConfigBytes> bytes) {
    Reader r(bytes);
    EngineConfig c;
    c.fontPlaneAccess = r.sequence();
    c.textModeAccess = r.sequence();
    c.textExitEffect = r.byte();
    c.entryEffect = r.byte();
    c.exitEffect = r.byte();
    for (CycleSlot& s : c.cycleSlots) {
        s.first = r.byte(), s.last = r.byte(), s.delay = r.byte(), s.mode = r.byte(), s.counter = r.byte();
    }
    for (FontEntry& f : c.fontTable) f.height = r.word(), f.selector = r.word();
    return c;
}

}  // namespace scroller
