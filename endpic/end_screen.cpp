/*
 * Plays the end screen as one straight sequence on the given machine, paced by console delays. The
 * picture is drawn before its palette is loaded, so the display stays black while decoding runs.
 * Control leaves through the DOS terminate call.
 */
#include "endpic/end_screen.h"

#include <algorithm>

#include "endpic/data/end_picture_data.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/text_console.h"

namespace endpic {
namespace {

constexpr std::uint8_t kMode13h = 0x13;  // 320 x 200, 256 colours
constexpr std::uint8_t kMode3 = 0x03;    // 80 x 25 colour text
constexpr std::uint8_t kDarkGrey = 8, kLightGrey = 7, kWhite = 15;
constexpr unsigned kFirstSweepRow = 25, kLastSweepRow = 2;

}  // namespace

void Run(pc::Machine& machine) {
    EndScreen state;
    pc::BiosVideo& bios = machine.biosVideo();
    pc::TextConsole& console = machine.console();

    bios.setVideoMode(kMode13h);
    std::copy_n(data::EndPicturePalette.begin(), state.paletteBuffer.size(), state.paletteBuffer.begin());
    DrawEndPicture(machine);
    LoadPalette(machine, state.paletteBuffer);

    // Polling leaves the key in the BIOS buffer, so one pressed before or during the drawing ends
    // this wait at once.
    while (!console.keyPressed()) {}
    console.delay(200);
    bios.setVideoMode(kMode3);

    console.gotoXY(1, 1);
    console.textColor(kDarkGrey);
    console.write(kCreditLine);
    console.textColor(kLightGrey);
    console.delay(100);
    console.gotoXY(1, 1);
    console.write(kCreditLine);
    console.delay(100);
    console.textColor(kWhite);
    console.gotoXY(1, 1);
    console.writeLn(kCreditLine);
    console.delay(50);

    state.sweepColumn = 1;
    // Stopping at row 2 spares the credit line in row 1; the unsigned counter ends at 1, so it
    // cannot wrap.
    for (state.sweepRow = kFirstSweepRow; state.sweepRow >= kLastSweepRow; --state.sweepRow) {
        console.gotoXY(state.sweepColumn, state.sweepRow);
        console.write("A");
        // Writing moved the cursor on, so it must return before the blank.
        console.gotoXY(state.sweepColumn, state.sweepRow);
        console.write(" ");
    }

    machine.dos().terminate(0);
}

}  // namespace endpic
