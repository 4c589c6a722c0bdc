/*
 * Builds one monitor picture from the VGA's registers and memory as they stand at the call.
 * RenderDisplay reads attribute register 10h to choose graphics or text, then ends in FillBlack,
 * RenderGraphics or RenderText. Both drawing paths first turn the attribute palette and the DAC
 * into a table of finished colours, so a pixel costs one lookup. RenderIndexed shares the graphics
 * helpers but hands out raw bytes and the colour table separately. Nothing is kept between calls:
 * blinking depends solely on the frame number passed in.
 */
#include "pc/vga_renderer.h"

#include <algorithm>
#include <array>

namespace pc {
namespace {

constexpr int kTextColumns = 80, kTextRows = 25, kCellWidth = 9, kCellHeight = 16;
constexpr int kGraphicsWidth = 320, kGraphicsHeight = 200;
// The hardware cursor blinks every 16 frames, blinking characters every 32.
constexpr int kCursorBlinkShift = 4, kCharacterBlinkShift = 5;

// Writes the first width * height pixels and leaves the rest of the buffer as it was, so readers
// must go by the frame's own size.
void FillBlack(RgbFrame& out, int width, int height) {
    out.width = width;
    out.height = height;
    std::fill_n(out.pixels.begin(), width * height, 0u);
}

// DAC index of attribute colour c (0-15) in the 16-colour (text) path.
std::uint8_t PaletteIndex(const Vga& vga, unsigned c) {
    const std::uint8_t mode = vga.attribute(0x10), select = vga.attribute(0x14);
    // In mode 03h colour 6 reads 14h, which is entry 20, the brown of EgaPalette().
    unsigned index = vga.attribute(static_cast<std::uint8_t>(c)) & 0x3Fu;
    // With mode bit 7 set, index bits 4-5 come from the colour select register instead of the
    // palette register.
    if ((mode & 0x80) != 0) index = (index & 0x0Fu) | ((select & 0x03u) << 4);
    // Select bits 2-3 become index bits 6-7 in either case: select 04h adds 40h, which picks the
    // second block of 64 DAC entries.
    index |= (select & 0x0Cu) << 4;
    return static_cast<std::uint8_t>(index & vga.pelMask());
}

// 256 colours: each nibble of the pixel passes the palette registers.
std::array<std::uint32_t, 256> GraphicsColours(const Vga& vga) {
    const auto dac = vga.dac();
    std::array<std::uint32_t, 256> colour{};
    for (unsigned p = 0; p < 256; ++p) {
        // With the identity palette of mode 13h a pixel is its own DAC index; a PEL mask of 0Fh
        // then turns 15h into 05h.
        const unsigned high = vga.attribute(static_cast<std::uint8_t>(p >> 4)) & 0x0Fu;
        const unsigned low = vga.attribute(static_cast<std::uint8_t>(p & 0x0F)) & 0x0Fu;
        colour[p] = DacToRgb(dac, static_cast<std::uint8_t>(((high << 4) | low) & vga.pelMask()));
    }
    return colour;
}

// Chain-4: the display reads the planes in turn, so the frame buffer is linear in memory().
std::uint8_t GraphicsPixel(const Vga& vga, unsigned start, unsigned i) {
    // The modulo lets a picture that starts near the end of memory carry on at its beginning.
    return vga.memory()[(start + i) % Vga::kMemorySize];
}

// The start address counts steps of four bytes, one in each plane: 0050h gives byte 320, one line
// further down.
unsigned GraphicsStart(const Vga& vga) { return ((vga.crtc(0x0C) << 8) | vga.crtc(0x0D)) * 4u; }

bool ScreenBlank(const Vga& vga) { return (vga.sequencer(0x01) & 0x20) != 0 || !vga.paletteAddressSource(); }

void RenderGraphics(const Vga& vga, RgbFrame& out) {
    const std::array<std::uint32_t, 256> colour = GraphicsColours(vga);
    const unsigned start = GraphicsStart(vga);
    out.width = kGraphicsWidth;
    out.height = kGraphicsHeight;
    for (unsigned i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i)
        out.pixels[i] = colour[GraphicsPixel(vga, start, i)];
}

// Plane 2 offset of a character map (0-7) selected by sequencer register 03h.
unsigned FontMapOffset(unsigned map) { return (map & 3u) * 0x4000u + (map >> 2) * 0x2000u; }

void RenderText(const Vga& vga, std::int64_t frame, RgbFrame& out) {
    const auto dac = vga.dac();
    std::array<std::uint32_t, 16> colour{};
    for (unsigned c = 0; c < 16; ++c) colour[c] = DacToRgb(dac, PaletteIndex(vga, c));

    const std::uint8_t mode = vga.attribute(0x10);
    const bool blinkEnabled = (mode & 0x08) != 0, lineGraphics = (mode & 0x04) != 0;
    const bool charactersShown = ((frame >> kCharacterBlinkShift) & 1) == 0;
    const std::uint8_t mapSelect = vga.sequencer(0x03);
    // The third bit of each map number lies apart from the other two: bit 5 for map A, bit 4 for
    // map B. A value of 05h selects map 1 for both.
    const unsigned mapA = FontMapOffset(((mapSelect >> 2) & 3u) | ((mapSelect >> 3) & 4u));  // attribute bit 3 set
    const unsigned mapB = FontMapOffset((mapSelect & 3u) | ((mapSelect >> 2) & 4u));

    const unsigned start = (vga.crtc(0x0C) << 8) | vga.crtc(0x0D);
    // Taken relative to the start address and wrapped to 16 bits, so a cursor before the visible
    // page gets a large number that matches no cell: start 50h and cursor 4Fh give FFFFh.
    const unsigned cursorCell = (((vga.crtc(0x0E) << 8) | vga.crtc(0x0F)) - start) & 0xFFFFu;
    const unsigned cursorStart = vga.crtc(0x0A) & 0x1Fu, cursorEnd = vga.crtc(0x0B) & 0x1Fu;
    const bool cursorShown = (vga.crtc(0x0A) & 0x20) == 0 && ((frame >> kCursorBlinkShift) & 1) == 0;

    out.width = kTextColumns * kCellWidth;
    out.height = kTextRows * kCellHeight;
    for (unsigned cell = 0; cell < kTextColumns * kTextRows; ++cell) {
        // Character and attribute share one offset in planes 0 and 1, and odd offsets stay unused,
        // hence the factor of 2.
        const auto offset = static_cast<std::uint16_t>((start + cell) * 2);
        const std::uint8_t character = vga.planeByte(0, offset), attr = vga.planeByte(1, offset);
        const std::uint32_t foreground = colour[attr & 0x0F];
        // While blinking is on, attribute bit 7 is the blink flag and just eight backgrounds
        // remain.
        const std::uint32_t background = colour[blinkEnabled ? (attr >> 4) & 7 : attr >> 4];
        const bool hidden = blinkEnabled && (attr & 0x80) != 0 && !charactersShown;
        const bool ninthRepeats = lineGraphics && character >= 0xC0 && character <= 0xDF;
        // Glyphs lie 32 bytes apart although 16 lines are drawn: 'A' (41h) starts at 820h in its
        // map.
        const unsigned glyph = ((attr & 0x08) != 0 ? mapA : mapB) + character * 32u;
        const bool cursorHere = cursorShown && cell == cursorCell;
        std::uint32_t* row =
            &out.pixels[(cell / kTextColumns) * kCellHeight * out.width + (cell % kTextColumns) * kCellWidth];
        for (unsigned line = 0; line < kCellHeight; ++line, row += out.width) {
            unsigned bits = hidden ? 0u : vga.planeByte(2, static_cast<std::uint16_t>(glyph + line));
            bits = (bits << 1) | (ninthRepeats ? bits & 1u : 0u);  // nine dots, bit 8 leftmost
            // Comes after the glyph is fetched, so the cursor also shows over a character hidden
            // by blinking. A start line beyond the end line draws no cursor.
            if (cursorHere && line >= cursorStart && line <= cursorEnd) bits = 0x1FF;
            for (unsigned dot = 0; dot < kCellWidth; ++dot)
                row[dot] = ((bits >> (8 - dot)) & 1) != 0 ? foreground : background;
        }
    }
}

}  // namespace

// Components must be 0-63, as a larger one would spill into its neighbour. 63 becomes 255, 42
// becomes 170 and 0 stays 0, so the full range is reached.
std::uint32_t DacToRgb(const std::array<std::uint8_t, 768>& dac, std::uint8_t index) {
    const auto scale = [](std::uint8_t v) { return static_cast<std::uint32_t>((v << 2) | (v >> 4)); };
    return (scale(dac[index * 3u]) << 16) | (scale(dac[index * 3u + 1]) << 8) | scale(dac[index * 3u + 2]);
}

void RenderDisplay(const Vga& vga, std::int64_t frame, RgbFrame& out) {
    const bool graphics = (vga.attribute(0x10) & 0x01) != 0;
    // The size is settled before the blank test, so a black frame has the size of the mode it
    // replaces.
    const int width = graphics ? kGraphicsWidth : kTextColumns * kCellWidth;
    const int height = graphics ? kGraphicsHeight : kTextRows * kCellHeight;
    if (ScreenBlank(vga)) {
        FillBlack(out, width, height);
    } else if (graphics) {
        RenderGraphics(vga, out);
    } else {
        RenderText(vga, frame, out);
    }
}

bool RenderIndexed(const Vga& vga, std::array<std::uint8_t, 320 * 200>& indexes,
                   std::array<std::uint32_t, 256>& colours) {
    // Text mode returns before either output is touched.
    if ((vga.attribute(0x10) & 0x01) == 0) return false;
    if (ScreenBlank(vga)) {
        // Blanking empties the colours alone; the indexes below are still filled from memory.
        colours.fill(0);
    } else {
        colours = GraphicsColours(vga);
    }
    const unsigned start = GraphicsStart(vga);
    for (unsigned i = 0; i < indexes.size(); ++i) indexes[i] = GraphicsPixel(vga, start, i);
    return true;
}

}  // namespace pc
