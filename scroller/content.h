// The scroller's content: every block a build of the program carries, as
// stored. A content set is one value of `Content`; the program reads it and
// writes only its own copy of the picture (cleared before the exit wipes).
//
// Stored layouts (little-endian words):
//   config.bin   135 bytes: `EngineConfig`, fields in order, each `CycleSlot`
//                as first, last, delay, mode, counter; each `FontEntry` as
//                height, selector (two 16-bit words)
//   script.bin   up to 7,000 bytes of script text with bracket commands
//   tune.bin     up to 10,000 bytes: 36-byte header (event count at 20),
//                then 4-byte events: octave, note << 4 | articulation, duration
//   fonts.bin    up to 5 x 4,096 bytes: built-in fonts 3-7, 256 glyphs of
//                16 bytes each, one byte per row, bit 7 the leftmost pixel
//   palette.bin  768 bytes: 256 x red, green, blue, each 0-63
//   picture.bin  64,000 bytes: 320 x 200 palette indexes, rows top to bottom
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scroller {

constexpr std::size_t kScriptBytes = 7000;
constexpr std::size_t kTuneBytes = 10000;
constexpr std::size_t kFontBytes = 4096;  // one font: 256 glyphs x 16 rows
constexpr std::size_t kBuiltinFontCount = 5;
constexpr std::size_t kBuiltinFontsBytes = kBuiltinFontCount * kFontBytes;
constexpr std::size_t kPaletteBytes = 768;
constexpr int kPictureWidth = 320, kPictureHeight = 200;
constexpr std::size_t kPictureBytes = std::size_t{kPictureWidth} * kPictureHeight;
constexpr std::size_t kConfigBytes = 135;

constexpr std::size_t kTextEffectCount = 4;      // selectors 0-3
constexpr std::size_t kPictureEffectCount = 11;  // selectors 0-10
constexpr std::size_t kCycleSlotCount = 16;
constexpr std::size_t kFontCount = 8;

struct RegisterPair {
    std::uint8_t index = 0, value = 0;
    friend bool operator==(const RegisterPair&, const RegisterPair&) = default;
};

// Two sequencer pairs (3C4h/3C5h), then three graphics-controller pairs
// (3CEh/3CFh), written index then value, in this order.
struct VgaRegisterSequence {
    std::array<RegisterPair, 2> sequencer{};
    std::array<RegisterPair, 3> graphics{};
    friend bool operator==(const VgaRegisterSequence&, const VgaRegisterSequence&) = default;
};

struct CycleSlot {
    std::uint8_t first = 0, last = 0;
    std::uint8_t delay = 0;    // compared as a signed number
    std::uint8_t mode = 0;     // 1 toward lower indices, 2 off, other toward higher
    std::uint8_t counter = 0;  // frames since the last rotation
    friend bool operator==(const CycleSlot&, const CycleSlot&) = default;
};

struct FontEntry {
    std::uint16_t height = 0;
    std::uint16_t selector = 0;  // low byte: BIOS font selector, 0 a built-in font
    friend bool operator==(const FontEntry&, const FontEntry&) = default;
};

struct EngineConfig {
    VgaRegisterSequence fontPlaneAccess{};
    VgaRegisterSequence textModeAccess{};
    std::uint8_t textExitEffect = 0;
    std::uint8_t entryEffect = 0;
    std::uint8_t exitEffect = 0;
    std::array<CycleSlot, kCycleSlotCount> cycleSlots{};
    std::array<FontEntry, kFontCount> fontTable{};
    friend bool operator==(const EngineConfig&, const EngineConfig&) = default;
};

// The values the program is built with.
EngineConfig BuiltinEngineConfig();

std::array<std::uint8_t, kConfigBytes> EncodeEngineConfig(const EngineConfig& config);
EngineConfig DecodeEngineConfig(std::span<const std::uint8_t, kConfigBytes> bytes);

struct Content {
    EngineConfig config{};
    std::array<std::uint8_t, kScriptBytes> script{};       // `ScrollScript`
    std::array<std::uint8_t, kTuneBytes> tune{};           // `Tune`
    std::array<std::uint8_t, kBuiltinFontsBytes> fonts{};  // `BuiltinFonts`
    std::array<std::uint8_t, kPaletteBytes> palette{};     // `PicturePalette`
    std::array<std::uint8_t, kPictureBytes> picture{};     // `Picture`
};

}  // namespace scroller
