#include "scroller/scroll.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/shown_words.h"
#include "scroller/colour_patterns.h"
#include "scroller/script.h"
#include "scroller/scroller.h"
#include "scroller/video_ops.h"

namespace scroller {
namespace {

constexpr std::uint32_t kFrameBuffer = 0xA0000;
constexpr std::uint8_t kWaveDown = 0, kWaveStill = 4, kWaveUp = 1;

// Speed in pixels -> words a buffer row moves: (328 - speed) / 2.
std::uint16_t RowWordTable(std::uint16_t speed) {
    switch (speed) {
        case 2:
            return 163;
        case 4:
            return 162;
        default:
            return 160;  // 8
    }
}

// The built-in index is signed because a font number below 3 gives a negative offset; reads
// outside the built-in fonts give blank rows.
std::uint8_t FontByte(Scroller& scroller, const FontPointer& font, std::uint32_t at) {
    if (!font.builtin) {
        const auto offset = static_cast<std::uint16_t>(font.rom.offset + at);  // within its segment
        return scroller.machine.read8(pc::FarPtr{offset, font.rom.segment}.linear());
    }
    const std::int64_t index = std::int64_t{font.builtinOffset} + at;
    if (index < 0 || index >= static_cast<std::int64_t>(kBuiltinFontsBytes)) return 0;
    return scroller.content.fonts[static_cast<std::size_t>(index)];
}

// The glyph of `ch` in the cell: rows above and below it 0. Rows that would
// lie outside the 32-row glyph area (a glyph offset or height beyond it)
// are cut off.
void ComposeGlyph(Scroller& scroller, std::uint8_t ch) {
    ScrollerState& s = scroller.state;
    // glyphHeight already holds the doubled height: a font of 8 rows shows 16 here but still has 8
    // bytes per character.
    const std::uint32_t bytesPerGlyph = s.doubleHeight != 0 ? s.glyphHeight / 2u : s.glyphHeight;
    std::uint32_t fontRow = std::uint32_t{ch} * bytesPerGlyph;
    for (auto& row : scroller.glyphCell) row.fill(0);
    const std::uint32_t end = std::uint32_t{s.glyphOffset} + s.glyphHeight;
    for (std::uint32_t k = s.glyphOffset; k < end && k < kGlyphAreaRows; ++k) {
        const std::uint8_t bits = FontByte(scroller, s.fontPointer, fontRow);
        // Starting at cell row 1 keeps row 0 free of glyph pixels, so when the wave moves the
        // strip down, the screen row it leaves shows the picture.
        auto& cellRow = scroller.glyphCell[k + 1];
        for (int c = 0; c < kGlyphWidth; ++c) {
            const bool set = (bits & (0x80u >> c)) != 0;
            cellRow[static_cast<std::size_t>(c)] = set ? s.colourTable[k * 8 + static_cast<std::uint32_t>(c)] : 0;
        }
        // Doubled: the font row stays for the cell row that follows an even one.
        if (s.doubleHeight == 0 || ((k + 1) & 1) == 0) ++fontRow;
    }
    scroller.machine.chargeByteLoop(sizeof(GlyphCell));
}

void DrawGlyph(Scroller& scroller) {
    const std::uint8_t ch = NextGlyphChar(scroller);
    scroller.glyphIndex = scroller.textIndex;
    // A built-in font's codes from 80h are its own pictures (stars, trees), not letters.
    NoteGlyph(scroller.shownGlyphs, scroller.state.fontPointer.builtin && ch >= 0x80 ? ' ' : ch);
    ComposeGlyph(scroller, ch);
    for (int r = 0; r < kStripRows; ++r) {
        std::copy(scroller.glyphCell[r].begin(), scroller.glyphCell[r].end(),
                  scroller.scrollBuffer[r].begin() + kPictureWidth);
    }
    scroller.machine.chargeMemory(sizeof(GlyphCell));
    scroller.state.columnCount = 0;
}

}  // namespace

void FontSetup(Scroller& scroller) {
    ScrollerState& s = scroller.state;
    const FontEntry& entry = scroller.content.config.fontTable[s.fontNumber % kFontCount];
    s.glyphHeight = entry.height;
    const auto selector = static_cast<std::uint8_t>(entry.selector & 0xFF);
    if (selector != 0) {
        s.fontPointer = FontPointer{false, scroller.machine.biosVideo().fontPointer(selector).pointer, 0};
    } else {
        s.fontPointer = FontPointer{true, {}, (std::int32_t{s.fontNumber} - 3) * static_cast<std::int32_t>(kFontBytes)};
    }
    if (s.doubleHeight != 0) s.glyphHeight = static_cast<std::uint16_t>(s.glyphHeight * 2);
    // Centres the glyph: 14 rows give (32 - 14) / 2 = 9, the same font doubled (32 - 28) / 2 = 2.
    s.glyphOffset = static_cast<std::uint16_t>(static_cast<std::uint16_t>(kGlyphAreaRows - s.glyphHeight) / 2);
    s.rowWords = RowWordTable(s.scrollSpeed);
}

// The pattern gives each cell a level, and paletteWork gives the level a colour. Callers check the
// pattern number first; later changes to paletteWork show only after another call.
void BuildColourTable(Scroller& scroller, std::size_t pattern) {
    const ColourPattern& levels = PatternLevels(pattern);
    for (std::size_t i = 0; i < levels.size(); ++i) scroller.state.colourTable[i] = scroller.paletteWork[levels[i]];
}

void ScrollStep(Scroller& scroller) {
    ScrollerState& s = scroller.state;
    if (s.columnCount >= 7) DrawGlyph(scroller);
    // REP MOVSW per row: bytes speed..327 to 0..327 - speed; the tail keeps its old bytes.
    const std::size_t bytes = std::size_t{s.rowWords} * 2;
    const std::size_t from = std::min<std::size_t>(s.scrollSpeed, kScrollWidth);
    const std::size_t moved = std::min(bytes, kScrollWidth - from);
    for (auto& row : scroller.scrollBuffer) std::memmove(row.data(), row.data() + from, moved);
    NoteShift(scroller.shownGlyphs, static_cast<int>(from));
    scroller.machine.chargeMemory(bytes * kStripRows);
    s.columnCount = static_cast<std::int16_t>(s.columnCount + s.scrollSpeed);
}

// A turn takes back its own step, so the strip rests for one frame: with bottom 150 it goes from
// 149 to 150 and back to 149. Modes other than 0 and 4 move up.
void WaveStep(Scroller& scroller) {
    ScrollerState& s = scroller.state;
    if (s.waveMode == kWaveStill) return;
    if (s.waveMode == kWaveDown) {
        ++s.stripY;
        if (s.stripY >= s.stripBottom) {
            s.waveMode = kWaveUp;
            --s.stripY;
        }
    } else {
        --s.stripY;
        if (s.stripY <= s.stripTop) {
            s.waveMode = kWaveDown;
            ++s.stripY;
        }
    }
}

void DrawStrip(Scroller& scroller) {
    ScrollerState& s = scroller.state;
    pc::Machine& machine = scroller.machine;
    // Strip rows below the picture (a lower limit beyond row 166) are neither
    // read nor drawn.
    const int rows = std::clamp(kPictureHeight - int{s.stripY}, 0, kStripRows);
    const std::size_t top = std::size_t{s.stripY} * kPictureWidth;
    const std::size_t bytes = static_cast<std::size_t>(rows) * kPictureWidth;
    if (rows > 0) std::memcpy(scroller.stripBuffer.data(), scroller.picture.data() + top, bytes);
    machine.chargeMemory(bytes);

    const int left = s.clipLeft;
    const int right = std::min<int>(s.clipRight, kPictureWidth);
    // The eight 16-bit mask colours as a table of the picture's 256 (a value
    // above 255 matches none): the same test as comparing with each of them.
    std::array<bool, 256> masked{};
    for (const std::uint16_t colour : s.maskColours) {
        if (colour < masked.size()) masked[colour] = true;
    }
    for (int r = 0; r < rows; ++r) {
        std::uint8_t* strip = scroller.stripBuffer.data() + r * kPictureWidth;
        const auto& text = scroller.scrollBuffer[static_cast<std::size_t>(r)];
        for (int x = left; x < right; ++x) {
            const std::uint8_t t = text[static_cast<std::size_t>(x)];
            if (t != 0 && !masked[strip[x]]) strip[x] = t;
        }
    }
    if (right > left) machine.chargeByteLoop(static_cast<std::size_t>((right - left) * rows));

    WaitRetrace(machine);
    machine.writeBlock16(kFrameBuffer + static_cast<std::uint32_t>(top), scroller.stripBuffer.data(), bytes / 2);
    if (scroller.shownWords != nullptr) {
        scroller.shownWords->wordsShown(VisibleWords(scroller.shownGlyphs, rows > 0 ? left : right, right));
    }
}

}  // namespace scroller
