/*
 * Writes text straight into the emulated screen memory and leaves cursor and scrolling to the BIOS
 * video services. Printable characters collect in run_ and go out as one block when the row ends,
 * a control character moves the position, or the text ends. The position lives in the BIOS between
 * calls, so writeText reads it at the start and stores it at the end. Colour changes affect later
 * characters through attribute_.
 */
#include "pc/text_console.h"

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr std::uint32_t kTextBuffer = 0xB8000;

std::uint32_t CellAddress(unsigned row, unsigned column) {
    // A cell is two bytes, the character and then its attribute.
    return kTextBuffer + 2 * (row * TextConsole::kColumns + column);
}

}  // namespace

void TextConsole::powerOn() {
    attribute_ = 0x07;
    runCells_ = 0;
    // The runtime counts loop rounds per millisecond once, as Delay's
    // calibration does at start-up.
    const Nanoseconds round = machine_.profile().busyWaitRoundNs;
    // Rounds to the nearest count: 600 ns a round gives 1667, not 1666. A round time of 0 would
    // divide by zero and yields 1.
    roundsPerMs_ = round > 0 ? static_cast<std::uint32_t>((1'000'000 + round / 2) / round) : 1;
}

void TextConsole::startProgram() {
    const CursorPosition cursor = machine_.biosVideo().cursorPosition();
    // The program goes on in the colours of the cell under the cursor.
    attribute_ = machine_.read8(CellAddress(cursor.row, cursor.column) + 1);
}

void TextConsole::textColor(std::uint8_t colour) {
    machine_.noteServiceCall({"crt", "textcolor", {Byte("color", colour)}});
    // Colours above 15 turn into blinking ones: 20 is 14h and becomes 84h, colour 4 with the blink
    // bit.
    if (colour > 15) colour = static_cast<std::uint8_t>((colour & 0x0F) | 0x80);
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | colour);
}

void TextConsole::gotoXY(unsigned column, unsigned row) {
    machine_.noteServiceCall(
        {"crt", "gotoxy", {Word("x", static_cast<std::uint16_t>(column)), Word("y", static_cast<std::uint16_t>(row))}});
    // Positions count from 1 here and from 0 in the BIOS; one off the screen leaves the cursor
    // where it was.
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    machine_.biosVideo().setCursorPosition(static_cast<std::uint8_t>(row - 1), static_cast<std::uint8_t>(column - 1));
}

void TextConsole::flushRun(unsigned row, unsigned column) {
    if (runCells_ == 0) return;
    // column is one past the run's last cell, so the run starts runCells_ earlier. A run never
    // crosses rows, because a full row is flushed at once.
    machine_.writeBlock8(CellAddress(row, column - runCells_), run_, 2 * runCells_);
    runCells_ = 0;
}

void TextConsole::lineFeed(unsigned& row) {
    if (row + 1 < kRows) {
        ++row;
        return;
    }
    // On the bottom row the row number stays and the screen moves up instead.
    machine_.biosVideo().scrollUp(1, attribute_, 0, 0, kRows - 1, kColumns - 1);
}

void TextConsole::write(std::string_view text) {
    machine_.noteServiceCall({"crt", "write", {}, text});
    writeText(text);
}

void TextConsole::writeText(std::string_view text) {
    BiosVideo& bios = machine_.biosVideo();
    const CursorPosition cursor = bios.cursorPosition();
    unsigned row = cursor.row < kRows ? cursor.row : kRows - 1;
    unsigned column = cursor.column < kColumns ? cursor.column : kColumns - 1;
    for (const char c : text) {
        switch (c) {
            case '\r':
                flushRun(row, column);
                column = 0;
                break;
            case '\n':
                // The run must reach the screen before a scroll, or it would land a line below its
                // place.
                flushRun(row, column);
                lineFeed(row);
                break;
            case '\b':
                flushRun(row, column);
                // Moves back without erasing and stops at the row's start.
                if (column > 0) --column;
                break;
            case '\a':
                break;
            default:
                run_[2 * runCells_] = static_cast<std::uint8_t>(c);
                run_[2 * runCells_ + 1] = attribute_;
                ++runCells_;
                if (++column == kColumns) {
                    // column still equals kColumns here, which flushRun needs to find the start of
                    // the run.
                    flushRun(row, column);
                    column = 0;
                    lineFeed(row);
                }
                break;
        }
    }
    flushRun(row, column);
    bios.setCursorPosition(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
}

void TextConsole::writeLn(std::string_view text) {
    machine_.noteServiceCall({"crt", "writeln", {}, text});
    writeText(text);
    // Goes through writeText, not write, so the call is noted once.
    writeText("\r\n");
}

void TextConsole::delay(std::uint16_t ms) {
    machine_.noteServiceCall({"crt", "delay", {Word("ms", ms)}});
    // Uses the calibration from powerOn, so the wait scales with the profile's round time.
    machine_.cpu().busyWait(ms * roundsPerMs_);
}

bool TextConsole::keyPressed() { return machine_.biosKeyboard().keyAvailable().has_value(); }

}  // namespace pc
