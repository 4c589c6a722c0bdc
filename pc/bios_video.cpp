/*
 * Carries out the INT 10h services directly on the VGA and the BIOS data area. The public services
 * first note the call and charge its time, then do the work. A mode set fills the data area fields
 * for mode, columns, rows, page start and cursor, and the later calls read them back from memory
 * each time instead of keeping copies in the object. So powerOn, which sets mode 03h, has to run
 * before the services that place characters or the cursor. Text cells are changed as character and
 * attribute bytes at B8000h, mode 13h cells as 8x8 blocks of pixels at A0000h.
 */
#include "pc/bios_video.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>

#include "pc/fonts/rom_fonts.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "pc/vga_mode_tables.h"

namespace pc {
namespace {

// BIOS data area fields of the video BIOS that memory.h does not name.
constexpr std::uint16_t kBdaPageSize = 0x4C;
// Offset in bytes from the start of the text buffer. cellAddress adds it as it is, while
// placeCursor halves it, because the CRTC counts cells of two bytes.
constexpr std::uint16_t kBdaPageStart = 0x4E;
constexpr std::uint16_t kBdaVideoControl = 0x87;  // bit 7: memory kept at the last mode set

constexpr std::uint16_t kDefaultCursorShape = 0x0607;  // lines 6-7 of 8, scaled by the VGA to 13-14 of 16
constexpr std::uint32_t kTextBuffer = 0xB8000;
constexpr std::uint32_t kGraphicsBuffer = 0xA0000;
constexpr unsigned kTextBufferBytes = 0x8000;
constexpr unsigned kGraphicsWidth = 320;
constexpr unsigned kFontSlotBytes = 32;  // plane 2 bytes per character

// Writes straight into the backing store of the memory. The caller must pick an address at which
// the whole span fits, since the copy does no range check.
void CopyToRom(Memory& memory, FarPtr at, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), memory.raw().begin() + at.linear());
}

}  // namespace

void BiosVideo::powerOn() {
    Memory& memory = machine_.memory();
    const std::uint32_t rom = std::uint32_t{kVideoRomSegment} << 4;
    memory.write8(rom + 0, 0x55);
    memory.write8(rom + 1, 0xAA);
    memory.write8(rom + 2, 0x40);
    // The three copies lie end to end. 256 characters of 8 bytes fill 1000h-17FFh, which puts
    // character 80h at 1400h, where kRomFont8x8Upper points; 256 of 14 bytes then fill 1800h-25FFh
    // and 256 of 16 bytes 2600h-35FFh. Moving one table means moving the constants in the header
    // too.
    CopyToRom(memory, kRomFont8x8, fonts::RomFont8x8);
    CopyToRom(memory, kRomFont8x14, fonts::RomFont8x14);
    CopyToRom(memory, kRomFont8x16, fonts::RomFont8x16);
    memory.write8(kRomAlternateFontTable.linear(), 0x00);

    machine_.cpu().defineCodeAt(kBiosVideoEntry, &BiosVideo::Int10, this);
    memory.setVector(0x10, kBiosVideoEntry);
    memory.setVector(0x1F, kRomFont8x8Upper);
    memory.setVector(0x43, kRomFont8x8);
    // Goes past setVideoMode, so the mode at power-on is neither noted as a service call nor
    // charged as one.
    programMode(0x03);
}

void BiosVideo::Int10(Machine&, void*) {
    throw std::logic_error("INT 10h: the video BIOS is called through pc::BiosVideo, not through its vector");
}

// --- AH=00h ------------------------------------------------------------------

void BiosVideo::setVideoMode(std::uint8_t mode) {
    machine_.noteServiceCall({"int 10", "ah=00", {Byte("al", mode)}});
    machine_.spend(machine_.profile().modeSetNs);
    programMode(mode);
    // A mode without a register table is still noted and charged above, but it is not reported as
    // a mode set. The keep-memory bit is stripped, so 83h is reported as 03h.
    if (ModeRegisters(mode & 0x7F) != nullptr) machine_.noteVideoModeSet(mode & 0x7F);
}

// Loads the register table first, then the palette, then memory and font, then the data area.
// Memory has to come after the registers, because they decide how the writes to A0000h and B8000h
// reach the planes. The lookup comes before the first port write, so an unknown number returns
// with nothing changed.
void BiosVideo::programMode(std::uint8_t mode) {
    const std::uint8_t number = mode & 0x7F;
    const bool keepMemory = (mode & 0x80) != 0;
    const VgaModeRegisters* registers = ModeRegisters(number);
    if (registers == nullptr) return;
    Vga& vga = machine_.vga();

    // Screen off while the registers change.
    vga.writePort(0x3C4, 0x01);
    // Bit 5 of the clocking mode register blanks the screen. It is set on top of the table's value
    // and goes away when the plain value is written at the very end.
    vga.writePort(0x3C5, static_cast<std::uint8_t>(registers->sequencer[1] | 0x20));
    vga.writePort(0x3C2, registers->miscOutput);
    for (std::uint8_t i = 0; i < registers->sequencer.size(); ++i) {
        // The clocking mode register is left out here, since its table value would turn the screen
        // on again in the middle of the change.
        if (i == 1) continue;
        vga.writePort(0x3C4, i);
        vga.writePort(0x3C5, registers->sequencer[i]);
    }
    for (std::uint8_t i = 0; i < registers->crtc.size(); ++i) {
        vga.writePort(0x3D4, i);
        vga.writePort(0x3D5, registers->crtc[i]);
    }
    for (std::uint8_t i = 0; i < registers->graphics.size(); ++i) {
        vga.writePort(0x3CE, i);
        vga.writePort(0x3CF, registers->graphics[i]);
    }
    vga.readPort(0x3DA);  // attribute controller: expect an index
    // Index and value go to the same port in turn. An index below 20h also cuts the display off
    // from the palette, which is why 20h is written to this port once more at the end.
    for (std::uint8_t i = 0; i < registers->attribute.size(); ++i) {
        vga.writePort(0x3C0, i);
        vga.writePort(0x3C0, registers->attribute[i]);
    }

    // A mask of FFh lets all eight bits of a pixel reach the DAC. The write index is then set to 0
    // once, and the DAC moves on by itself after each three bytes.
    vga.writePort(0x3C6, 0xFF);
    vga.writePort(0x3C8, 0x00);
    if (number == 0x13) {
        for (const std::uint8_t v : DefaultPalette256()) vga.writePort(0x3C9, v);
    } else {
        for (const std::uint8_t v : EgaPalette()) vga.writePort(0x3C9, v);
    }

    const bool graphics = number == 0x13;
    if (!keepMemory) {
        if (graphics) {
            vga.fillVideo(kGraphicsBuffer, 0x00, 0x10000);
        } else {
            std::array<std::uint8_t, 512> blanks;  // spaces, light grey on black
            for (std::size_t i = 0; i < blanks.size(); i += 2) {
                blanks[i] = ' ';
                blanks[i + 1] = 0x07;
            }
            // 8000h bytes in blocks of 512 make 64 writes, so the whole 32 KB window is blanked
            // and not just the 4000 bytes on screen.
            for (unsigned a = 0; a < kTextBufferBytes; a += blanks.size())
                vga.writeVideoBlock(kTextBuffer + a, blanks.data(), blanks.size());
        }
    }
    // Done even when memory is kept, because a text mode takes its glyphs from plane 2 and the
    // mode before may have overwritten them.
    if (!graphics) loadTextFont();

    Memory& memory = machine_.memory();
    memory.setBda8(bda::kVideoMode, number);
    memory.setBda16(bda::kScreenColumns, graphics ? 40 : 80);
    // FA00h is 64,000 bytes, one for each of the 320 x 200 pixels. A text page takes 1000h, a
    // little more than the 80 x 25 x 2 = 4000 bytes it shows.
    memory.setBda16(kBdaPageSize, graphics ? 0xFA00 : 0x1000);
    memory.setBda16(kBdaPageStart, 0);
    // Sixteen bytes hold a column and a row for each of eight pages.
    for (std::uint16_t i = 0; i < 16; ++i) memory.setBda8(static_cast<std::uint16_t>(bda::kCursorPositions + i), 0);
    memory.setBda16(bda::kCursorShape, kDefaultCursorShape);
    memory.setBda8(bda::kActivePage, 0);
    memory.setBda16(bda::kCrtcBase, 0x3D4);
    memory.setBda8(bda::kScreenRowsMinus1, 24);
    memory.setBda16(bda::kCharHeight, graphics ? 8 : 16);
    memory.setBda8(kBdaVideoControl, keepMemory ? 0xE0 : 0x60);

    vga.writePort(0x3C0, 0x20);  // palette address source: the attribute controller drives the display again
    vga.writePort(0x3C4, 0x01);
    vga.writePort(0x3C5, registers->sequencer[1]);
}

// The 8x16 font into character map 0 of plane 2, through the same register
// settings a program uses to reach the plane at A000h.
void BiosVideo::loadTextFont() {
    Vga& vga = machine_.vga();
    // The five registers changed below are saved here and put back at the end. Without that the
    // CPU would go on seeing the font plane at A0000h instead of text at B8000h.
    const std::uint8_t mapMask = vga.sequencer(2), memoryMode = vga.sequencer(4);
    const std::uint8_t readMap = vga.graphics(4), graphicsMode = vga.graphics(5), miscellaneous = vga.graphics(6);
    // Relies on the data port being the one after the index port, as with 3C4h/3C5h and 3CEh/3CFh.
    const auto set = [&vga](std::uint16_t indexPort, std::uint8_t index, std::uint8_t value) {
        vga.writePort(indexPort, index);
        vga.writePort(static_cast<std::uint16_t>(indexPort + 1), value);
    };
    set(0x3C4, 2, 0x04);
    set(0x3C4, 4, 0x07);
    set(0x3CE, 4, 0x02);
    set(0x3CE, 5, 0x00);
    set(0x3CE, 6, 0x04);
    const auto font = fonts::RomFont8x16;
    std::array<std::uint8_t, kFontSlotBytes> slot{};  // 16 lines of the character, then 16 empty ones
    for (unsigned c = 0; c < 256; ++c) {
        // Only the first 16 bytes are replaced each time, so the rest of the slot stays zero.
        // Character 41h, for example, lands at offset 41h * 32 = 820h of the plane.
        std::copy_n(font.begin() + c * 16, 16, slot.begin());
        vga.writeVideoBlock(kGraphicsBuffer + c * kFontSlotBytes, slot.data(), slot.size());
    }
    set(0x3C4, 2, mapMask);
    set(0x3C4, 4, memoryMode);
    set(0x3CE, 4, readMap);
    set(0x3CE, 5, graphicsMode);
    set(0x3CE, 6, miscellaneous);
}

// --- AX=1012h ------------------------------------------------------------------

void BiosVideo::setDacBlock(std::uint8_t first, std::uint16_t count, const std::uint8_t* table) {
    machine_.noteServiceCall({"int 10", "ax=1012", {Word("bx", first), Word("cx", count)}});
    machine_.spend(machine_.profile().biosCallNs);
    machine_.out8(0x3C8, first);
    machine_.outBlock8(0x3C9, table, std::size_t{count} * 3);
}

// --- cursor: AH=02h, AH=03h ------------------------------------------------------

bool BiosVideo::graphicsMode() const { return machine_.memory().bda8(bda::kVideoMode) == 0x13; }
// At least 1, even if a program has put 0 into the data area; otherwise columns() - 1 in scrollUp
// would wrap round to a huge number.
unsigned BiosVideo::columns() const { return std::max<unsigned>(1, machine_.memory().bda16(bda::kScreenColumns)); }
unsigned BiosVideo::rows() const { return machine_.memory().bda8(bda::kScreenRowsMinus1) + 1u; }

// Keeps the data area and the CRTC in step, so cursor changes should go through here. With 80
// columns and page start 0, row 7, column 42 gives 7 * 80 + 42 = 602 = 025Ah, sent as 02h to
// register 0Eh and 5Ah to register 0Fh.
void BiosVideo::placeCursor(unsigned row, unsigned column) {
    Memory& memory = machine_.memory();
    memory.setBda8(bda::kCursorPositions, static_cast<std::uint8_t>(column));
    memory.setBda8(bda::kCursorPositions + 1, static_cast<std::uint8_t>(row));
    const unsigned location = memory.bda16(kBdaPageStart) / 2 + row * columns() + column;
    const std::uint16_t crtc = memory.bda16(bda::kCrtcBase);
    Vga& vga = machine_.vga();
    vga.writePort(crtc, 0x0E);
    vga.writePort(static_cast<std::uint16_t>(crtc + 1), static_cast<std::uint8_t>(location >> 8));
    vga.writePort(crtc, 0x0F);
    vga.writePort(static_cast<std::uint16_t>(crtc + 1), static_cast<std::uint8_t>(location));
}

void BiosVideo::setCursorPosition(std::uint8_t row, std::uint8_t column) {
    machine_.noteServiceCall({"int 10", "ah=02", {Byte("bh", 0), Byte("dh", row), Byte("dl", column)}});
    machine_.spend(machine_.profile().biosCallNs);
    placeCursor(row, column);
}

CursorPosition BiosVideo::cursorPosition() {
    machine_.noteServiceCall({"int 10", "ah=03", {Byte("bh", 0)}});
    machine_.spend(machine_.profile().biosCallNs);
    const Memory& memory = machine_.memory();
    return CursorPosition{memory.bda8(bda::kCursorPositions + 1), memory.bda8(bda::kCursorPositions),
                          memory.bda16(bda::kCursorShape)};
}

// --- character cells (page 0) ------------------------------------------------------

std::uint32_t BiosVideo::cellAddress(unsigned row, unsigned column) const {
    // Two bytes a cell, character first and attribute after it. Row 3, column 79 on 80 columns is
    // (240 + 79) * 2 = 27Eh past the page start.
    return kTextBuffer + machine_.memory().bda16(kBdaPageStart) + (row * columns() + column) * 2;
}

// Mode 13h: the 8x8 glyph from the tables at INT 43h (00h-7Fh) and INT 1Fh (80h-FFh).
void BiosVideo::drawCharacter(unsigned row, unsigned column, std::uint8_t character, std::uint8_t colour) {
    const Memory& memory = machine_.memory();
    // The vector is read for each character, so a program that points it at its own table gets its
    // own glyphs drawn. Both tables count from 0: character C1h uses glyph 41h of the INT 1Fh
    // table.
    const FarPtr table = memory.vector(character < 0x80 ? 0x43 : 0x1F);
    const std::uint32_t glyph = table.linear() + (character & 0x7Fu) * 8;
    Vga& vga = machine_.vga();
    for (unsigned y = 0; y < 8; ++y) {
        const std::uint8_t bits = memory.read8(glyph + y);
        const std::uint32_t line = kGraphicsBuffer + (row * 8 + y) * kGraphicsWidth + column * 8;
        // The top bit is the leftmost pixel. Clear bits are written as colour 0, so whatever stood
        // in the cell is replaced.
        for (unsigned x = 0; x < 8; ++x) vga.writeVideo(line + x, (bits & (0x80 >> x)) != 0 ? colour : std::uint8_t{0});
    }
}

// Copies a single cell and leaves the order to the caller. For a scroll upwards the rows must be
// taken from top to bottom, so that a source row is read before it is overwritten.
void BiosVideo::copyCell(unsigned fromRow, unsigned toRow, unsigned column) {
    Vga& vga = machine_.vga();
    if (graphicsMode()) {
        for (unsigned y = 0; y < 8; ++y) {
            const std::uint32_t from = kGraphicsBuffer + (fromRow * 8 + y) * kGraphicsWidth + column * 8;
            const std::uint32_t to = kGraphicsBuffer + (toRow * 8 + y) * kGraphicsWidth + column * 8;
            for (unsigned x = 0; x < 8; ++x) vga.writeVideo(to + x, vga.readVideo(from + x));
        }
        return;
    }
    const std::uint32_t from = cellAddress(fromRow, column), to = cellAddress(toRow, column);
    vga.writeVideo(to, vga.readVideo(from));
    vga.writeVideo(to + 1, vga.readVideo(from + 1));
}

// The last parameter is an attribute byte in text mode but a pixel colour in mode 13h, where it
// fills all 64 pixels.
void BiosVideo::blankCell(unsigned row, unsigned column, std::uint8_t attribute) {
    Vga& vga = machine_.vga();
    if (graphicsMode()) {
        for (unsigned y = 0; y < 8; ++y) {
            vga.fillVideo(kGraphicsBuffer + (row * 8 + y) * kGraphicsWidth + column * 8, attribute, 8);
        }
        return;
    }
    const std::uint32_t at = cellAddress(row, column);
    vga.writeVideo(at, ' ');
    vga.writeVideo(at + 1, attribute);
}

// --- AH=06h, AH=0Eh ------------------------------------------------------------------

void BiosVideo::scrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                         std::uint8_t bottom, std::uint8_t right) {
    machine_.noteServiceCall(
        {"int 10",
         "ah=06",
         {Byte("al", lines), Byte("bh", attribute), Word("cx", static_cast<std::uint16_t>(top << 8 | left)),
          Word("dx", static_cast<std::uint16_t>(bottom << 8 | right))}});
    machine_.spend(machine_.profile().biosCallNs);
    // Clipping to the screen comes before the test below, which in turn keeps the unsigned height
    // from wrapping when the window is empty or lies outside.
    const unsigned lastRow = std::min<unsigned>(bottom, rows() - 1),
                   lastColumn = std::min<unsigned>(right, columns() - 1);
    if (top > lastRow || left > lastColumn) return;
    const unsigned height = lastRow - top + 1;
    // Rows 5 to 10 have height 6. With 2 lines, rows 5-8 are copied from 7-10 and rows 9-10
    // blanked. With 0 lines the shift becomes 6, no row has a source left, and the whole window is
    // blanked.
    const unsigned shift = lines == 0 || lines > height ? height : lines;
    for (unsigned row = top; row <= lastRow; ++row) {
        for (unsigned column = left; column <= lastColumn; ++column) {
            if (row + shift <= lastRow) {
                copyCell(row + shift, row, column);
            } else {
                blankCell(row, column, attribute);
            }
        }
    }
}

void BiosVideo::teletype(char c, std::uint8_t graphicsColour) {
    machine_.noteServiceCall(
        {"int 10", "ah=0E", {Byte("al", static_cast<std::uint8_t>(c)), Byte("bl", graphicsColour)}});
    machine_.spend(machine_.profile().biosCallNs);
    const Memory& memory = machine_.memory();
    unsigned column = memory.bda8(bda::kCursorPositions), row = memory.bda8(bda::kCursorPositions + 1);
    const auto character = static_cast<std::uint8_t>(c);
    switch (character) {
        case 0x07:
            // Leaves before placeCursor, with the call already noted and charged.
            return;  // BEL
        case 0x08:
            if (column > 0) --column;
            break;
        case 0x0D:
            column = 0;
            break;
        case 0x0A:
            ++row;
            // The column stays, so a new line at the left edge needs CR as well as LF.
            break;
        default:
            if (graphicsMode()) {
                drawCharacter(row, column, character, graphicsColour);
            } else {
                machine_.vga().writeVideo(cellAddress(row, column), character);
            }
            if (++column >= columns()) {
                column = 0;
                ++row;
            }
    }
    if (row >= rows()) {
        // The row is pulled back first, because the attribute is read from the last row, and that
        // has to happen before the loop moves or blanks anything.
        row = rows() - 1;
        // The new line takes the attribute of the cell the cursor stands on.
        const std::uint8_t fill = graphicsMode() ? 0 : machine_.vga().readVideo(cellAddress(row, column) + 1);
        for (unsigned r = 0; r < rows(); ++r) {
            for (unsigned col = 0; col < columns(); ++col) {
                if (r + 1 < rows()) {
                    copyCell(r + 1, r, col);
                } else {
                    blankCell(r, col, fill);
                }
            }
        }
    }
    placeCursor(row, column);
}

// --- AX=1130h ------------------------------------------------------------------------

FontInfo BiosVideo::fontPointer(std::uint8_t selector) {
    machine_.noteServiceCall({"int 10", "ax=1130", {Byte("bh", selector)}});
    machine_.spend(machine_.profile().biosCallNs);
    const Memory& memory = machine_.memory();
    FontInfo info;
    // Taken from the data area whatever the selector, so asking for the 8x16 font in mode 13h
    // still reports 8.
    info.bytesPerCharacter = memory.bda16(bda::kCharHeight);
    info.rowsMinus1 = memory.bda8(bda::kScreenRowsMinus1);
    switch (selector) {
        case 0:
            // Selectors 0 and 1 follow the current vectors, so they return a program's own table
            // once it has changed them; the others give fixed ROM addresses.
            info.pointer = memory.vector(0x1F);
            break;
        case 1:
            info.pointer = memory.vector(0x43);
            break;
        case 2:
            info.pointer = kRomFont8x14;
            break;
        case 3:
            info.pointer = kRomFont8x8;
            break;
        case 4:
            info.pointer = kRomFont8x8Upper;
            break;
        case 5:
        case 7:
            info.pointer = kRomAlternateFontTable;
            break;
        case 6:
            info.pointer = kRomFont8x16;
            break;
        default:
            break;
    }
    return info;
}

}  // namespace pc
