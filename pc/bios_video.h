// Video BIOS: the INT 10h services the programs use, as C++ calls, and the
// ROM fonts in the video ROM at segment C000h.
//
//  call                 replaces INT 10h
//  setVideoMode         AH=00h  set video mode (03h, 13h; bit 7: keep memory)
//  setCursorPosition    AH=02h  set cursor position, page 0
//  cursorPosition       AH=03h  get cursor position and shape, page 0
//  scrollUp             AH=06h  scroll window up
//  teletype             AH=0Eh  teletype output, page 0
//  setDacBlock          AX=1012h set block of DAC registers (no retrace wait)
//  fontPointer          AX=1130h get font information
//
// Each call charges the profile's biosCallNs (a mode set modeSetNs); the DAC
// block also pays for its port writes. Vector 10h points into the video ROM,
// so the vector table looks as on a PC, but there is no register interface:
// code that calls the vector directly stops with an error.
//
// Video ROM (C000h):
//  0000h  55h AAh 40h    option ROM signature, 32 KB
//  0100h                 INT 10h entry
//  1000h  8x8 font       characters 00h-7Fh (INT 43h), 80h-FFh at 1400h (INT 1Fh)
//  1800h  8x14 font
//  2600h  8x16 font
//  3600h  00h            empty alternate (9-dot) table
#pragma once

#include <cstdint>

#include "pc/machine_part.h"
#include "pc/types.h"

namespace pc {

class Machine;

constexpr std::uint16_t kVideoRomSegment = 0xC000;
constexpr FarPtr kBiosVideoEntry{0x0100, kVideoRomSegment};
constexpr FarPtr kRomFont8x8{0x1000, kVideoRomSegment};
constexpr FarPtr kRomFont8x8Upper{0x1400, kVideoRomSegment};
constexpr FarPtr kRomFont8x14{0x1800, kVideoRomSegment};
constexpr FarPtr kRomFont8x16{0x2600, kVideoRomSegment};
constexpr FarPtr kRomAlternateFontTable{0x3600, kVideoRomSegment};

// AX=1130h: the font asked for, and the character height and rows of the
// screen as it is now (CX and DL describe the current mode, not the font).
struct FontInfo {
    FarPtr pointer;                       // ES:BP
    std::uint16_t bytesPerCharacter = 0;  // CX
    std::uint8_t rowsMinus1 = 0;          // DL
};

struct CursorPosition {
    std::uint8_t row = 0, column = 0;  // DH, DL
    std::uint16_t shape = 0;           // CX: start line in the high byte, end line in the low byte
};

class BiosVideo final : public MachinePart {
public:
    explicit BiosVideo(Machine& machine) : machine_(machine) {}
    // ROM fonts in place, vectors 10h, 1Fh and 43h set, mode 03h.
    void powerOn() override;

    // Modes 03h and 13h; any other mode number leaves everything as it is.
    // Registers loaded, memory cleared (text: spaces with attribute 07h) unless
    // bit 7 is set, the 8x16 font in plane 2 for text, the mode's default
    // palette, cursor home, BIOS data area updated.
    void setVideoMode(std::uint8_t mode);
    // Entries first, first + 1, ... (wrapping at 256), three bytes each.
    void setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* table);
    void setCursorPosition(std::uint8_t row, std::uint8_t column);
    CursorPosition cursorPosition();
    // CR, LF (scrolling at the bottom), BS and BEL (ignored) act; any other
    // character is written at the cursor, keeping the cell's attribute in
    // text mode, drawn in `graphicsColour` on colour 0 in mode 13h.
    void teletype(char c, std::uint8_t graphicsColour = 0x0F);
    // Lines 0 (or more than the window holds) clear the window. The new lines
    // are spaces with `attribute` (mode 13h: pixels of that colour).
    void scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left, std::uint8_t bottom,
                  std::uint8_t right);
    // Selectors 0 (INT 1Fh), 1 (INT 43h), 2 (8x14), 3 (8x8), 4 (8x8 from
    // character 80h), 5 and 7 (the empty alternate table), 6 (8x16); any
    // other selector returns a null pointer.
    FontInfo fontPointer(std::uint8_t selector);

private:
    static void Int10(Machine& machine, void* self);
    void programMode(std::uint8_t mode);
    void loadTextFont();
    void placeCursor(unsigned row, unsigned column);
    bool graphicsMode() const;
    unsigned columns() const;
    unsigned rows() const;
    std::uint32_t cellAddress(unsigned row, unsigned column) const;  // text mode, page 0
    void drawCharacter(unsigned row, unsigned column, std::uint8_t character, std::uint8_t colour);
    void copyCell(unsigned fromRow, unsigned toRow, unsigned column);
    void blankCell(unsigned row, unsigned column, std::uint8_t attribute);

    Machine& machine_;
};

}  // namespace pc
