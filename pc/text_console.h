// The runtime's console unit, as a DOS Pascal runtime's CRT unit offers it
// on an 80 x 25 colour text screen:
//
//  call        replaces
//  textColor   TextColor: foreground 0-15 (16 and up: the same colour blinking);
//              the background of the current attribute is kept
//  gotoXY      GotoXY: column, row, 1-based; a position off the screen is ignored
//  write       Write: characters straight into the text buffer at B800h with
//              the current attribute; CR, LF, BS act, BEL is ignored; the
//              cursor follows through the BIOS; past the last column the line
//              wraps, past the bottom line the screen scrolls up
//  writeLn     WriteLn: write, then CR LF
//  delay       Delay: milliseconds as a calibrated busy loop
//  keyPressed  KeyPressed: INT 16h function 01h; the key stays in the buffer
//
// Each call but keyPressed (which is its INT 16h call) is reported to the
// machine's observer as a "crt" service call.
//
// At program start the runtime takes its attribute from the character cell
// under the cursor, so the background the program started on is kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/machine_part.h"

namespace pc {

class Machine;

class TextConsole final : public MachinePart {
public:
    static constexpr unsigned kColumns = 80;
    static constexpr unsigned kRows = 25;

    explicit TextConsole(Machine& machine) : machine_(machine) {}
    void powerOn() override;  // attribute 07h, delay loop calibrated for the profile
    void startProgram();      // the runtime's start-up: attribute from the cell under the cursor

    void textColor(std::uint8_t colour);
    void gotoXY(unsigned column, unsigned row);
    void write(std::string_view text);
    void writeLn(std::string_view text = {});
    void delay(std::uint16_t ms);
    bool keyPressed();

    std::uint8_t textAttribute() const { return attribute_; }

private:
    void writeText(std::string_view text);
    void lineFeed(unsigned& row);
    void flushRun(unsigned row, unsigned column);

    Machine& machine_;
    std::uint8_t attribute_ = 0x07;
    std::uint32_t roundsPerMs_ = 1;
    // Characters and attributes of one line segment, written as one block.
    std::uint8_t run_[2 * kColumns] = {};
    unsigned runCells_ = 0;
};

}  // namespace pc
