// The scroller's program object: every record and buffer of one run. One is
// made when the program starts, so nothing is allocated while it runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "pc/types.h"
#include "scroller/content.h"
#include "scroller/shown_words.h"

namespace pc {
class Machine;
class ShownWords;
}  // namespace pc

namespace scroller {

constexpr int kStripRows = 34;     // strip, scroll buffer and glyph cell rows
constexpr int kScrollWidth = 328;  // 320 visible columns and the new glyph's 8
constexpr int kGlyphWidth = 8;
constexpr int kGlyphAreaRows = 32;               // cell rows 1-32
constexpr std::uint16_t kNoMaskColour = 0x0115;  // above 255: matches no pixel

// Glyph 0 of the current font: in the video BIOS's ROM (a far address) or in
// the program's own BuiltinFonts (an offset into them, which may lie outside
// them for a font number below 3; bytes outside read as 0).
struct FontPointer {
    bool builtin = false;
    pc::FarPtr rom{};
    std::int32_t builtinOffset = 0;
};

struct ScrollerState {
    std::uint16_t stripY = 80;                    // screen row of the strip's row 0
    std::uint16_t stripTop = 0;                   // upper limit of the motion
    std::uint16_t stripBottom = 165;              // lower limit of the motion
    std::uint16_t clipLeft = 0;                   // first screen column with text
    std::uint16_t clipRight = 319;                // first screen column without text
    std::uint8_t waveMode = 4;                    // 0 down, 4 still, other up
    std::array<std::uint8_t, 256> colourTable{};  // glyph-area row x 8 + column; 0 no text pixel
    std::uint16_t scrollSpeed = 4;                // pixels a frame: 2, 4 or 8
    std::uint16_t rowWords = 0;                   // words a buffer row moves by the shift
    std::int16_t columnCount = 8;                 // pixels shifted since the last glyph: one is due at once
    std::uint16_t glyphOffset = 0;                // glyph-area rows above the glyph
    std::uint8_t fontNumber = 0;
    FontPointer fontPointer{};
    std::uint8_t doubleHeight = 0;  // nonzero: every font row drawn twice
    std::uint16_t glyphHeight = 0;  // rows of the drawn glyph
    std::array<std::uint16_t, 8> maskColours{kNoMaskColour, kNoMaskColour, kNoMaskColour, kNoMaskColour,
                                             kNoMaskColour, kNoMaskColour, kNoMaskColour, kNoMaskColour};
};

using ScrollBuffer = std::array<std::array<std::uint8_t, kScrollWidth>, kStripRows>;
using GlyphCell = std::array<std::array<std::uint8_t, kGlyphWidth>, kStripRows>;
// The strip as composed; in text mode its first 8,192 bytes hold the copy of
// the character generator plane.
using StripBuffer = std::array<std::uint8_t, kStripRows * kPictureWidth>;
static_assert(sizeof(StripBuffer) >= 8192);
// 256 DAC entries as the fades read them; its first bytes are the ColourMap.
using PaletteWork = std::array<std::uint8_t, kPaletteBytes>;

constexpr std::uint16_t kBeforeFirstEvent = 0xFFFF;

struct TuneState {
    // Written by the script's M command, read by the tick handler: single loads and stores.
    volatile std::uint8_t soundOn = 0;
    std::uint8_t noteSemitone = 0;
    std::uint8_t noteArticulation = 0;
    std::uint8_t noteOctave = 0;
    std::uint16_t stepLength = 0;   // ticks of the current event
    std::uint16_t toneOff = 0;      // tickCounter at which the speaker goes silent
    std::uint16_t stepEnd = 0;      // tickCounter at which the next event starts
    std::uint16_t tickCounter = 0;  // ticks since the current event started
    // Written by the script's M command, read and written by the tick handler: single loads and stores.
    volatile std::uint16_t tunePosition = kBeforeFirstEvent;
    std::uint16_t eventCount = 0;
};

constexpr std::uint16_t kBeforeFirstChar = 0xFFFF;
constexpr std::size_t kArgumentBytes = 5;  // four characters and the terminator

struct Scroller {
    Scroller(pc::Machine& m, const Content& c);

    pc::Machine& machine;
    const Content& content;
    std::array<std::uint8_t, kPictureBytes> picture{};  // `Picture`: cleared before the exit wipes
    std::array<CycleSlot, kCycleSlotCount> cycleSlots{};
    ScrollerState state{};
    GlyphCell glyphCell{};
    ScrollBuffer scrollBuffer{};
    StripBuffer stripBuffer{};
    PaletteWork paletteWork{};
    std::uint16_t textIndex = kBeforeFirstChar;   // the script byte read last
    std::uint16_t glyphIndex = kBeforeFirstChar;  // the script byte of the glyph that entered the strip last
    bool seeking = false;                         // reading on to a script position: S w does not wait
    std::function<bool()> waitEnds{};  // asked at each tick of an S w wait: true ends it (a watched run's save)
    std::array<std::uint8_t, kArgumentBytes> argumentBuffer{};
    TuneState tune{};
    pc::FarPtr previousTickHandler{};  // INT 1Ch as it was at start-up
    // Told the strip's words each time the strip reaches the screen; may be null.
    pc::ShownWords* shownWords = nullptr;
    ShownGlyphs shownGlyphs{};
};

// The program's entry: makes the program object, runs the whole sequence and
// terminates through DOS with exit code 0. With `startIndex`, the script is
// read on after the entry effect (commands run, nothing drawn) until the
// byte at that index is the next glyph to enter the strip.
void Run(pc::Machine& machine, const Content& content, std::optional<std::uint16_t> startIndex = std::nullopt);
// The same, telling `words` which words the strip shows.
void RunTellingWords(pc::Machine& machine, const Content& content, pc::ShownWords& words,
                     std::optional<std::uint16_t> startIndex = std::nullopt);

}  // namespace scroller
