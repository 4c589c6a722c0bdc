/*
 * Four tiny guest programs, each a function that drives the PC through its BIOS, DOS, console or
 * ports and is published as a ProgramInfo at the end. Three end through the DOS terminate call and
 * one simply returns. Only the first draws: it paces itself by the retrace bit and copies a
 * prepared pattern into video memory.
 */
#include "host/testing/test_programs.h"

#include <array>
#include <cstdint>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/text_console.h"

namespace host::test_programs {
namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;

void WaitRetraceStart(pc::Machine& m) {
    // Lets a retrace already under way pass first; otherwise a quick frame would return at once
    // and draw twice in one retrace.
    while ((m.in8(kInputStatus) & kVerticalRetrace) != 0) {}
    while ((m.in8(kInputStatus) & kVerticalRetrace) == 0) {}
}

void RetraceBands(pc::Machine& m) {
    m.biosVideo().setVideoMode(0x13);
    // Diagonal colour stripes, taller than a band by one colour cycle, so
    // each frame copies another window of them.
    constexpr int kCycle = 72, kRows = kBandBytes / 320;
    std::array<std::uint8_t, (kCycle + kRows) * 320> stripes{};
    for (int row = 0; row < kCycle + kRows; ++row) {
        for (int x = 0; x < 320; ++x) {
            stripes[static_cast<std::size_t>(row * 320 + x)] = static_cast<std::uint8_t>(32 + (row + x / 40) % kCycle);
        }
    }
    for (unsigned frame = 0; !m.biosKeyboard().keyAvailable(); ++frame) {
        WaitRetraceStart(m);
        // top runs from 0 to 166, so the lowest band ends on row 199; frame 170 goes to row 3 and
        // copies stripe rows 26 to 59.
        const unsigned top = frame % (200 - kRows + 1);
        m.writeBlock8(0xA0000 + top * 320, stripes.data() + (frame % kCycle) * 320, kBandBytes);
    }
    // Takes the key that ended the loop, so it does not stay in the buffer.
    m.biosKeyboard().readKey();
    m.biosVideo().setVideoMode(0x03);
    m.console().writeLn("Bands done.");
    m.dos().terminate(kRetraceBandsExitCode);
}

void KeyWait(pc::Machine& m) {
    m.console().write("Press a key");
    while (!m.console().keyPressed()) {}
    m.dos().terminate(0);
}

void LeavesVectorsHooked(pc::Machine& m) {
    const pc::FarPtr handler = m.cpu().defineCode([](pc::Machine&, void*) {}, nullptr);
    m.dos().setVector(0x1C, handler);
    m.dos().setVector(0x09, handler);
    m.dos().terminate(0);
}

void ReturnsWithoutTerminate(pc::Machine& m) { m.console().writeLn("returning"); }

}  // namespace

const ProgramInfo kRetraceBands{"BANDS", &RetraceBands};
const ProgramInfo kKeyWait{"KEYWAIT", &KeyWait};
const ProgramInfo kLeavesVectorsHooked{"HOOKED", &LeavesVectorsHooked};
const ProgramInfo kReturnsWithoutTerminate{"RETURNS", &ReturnsWithoutTerminate};

}  // namespace host::test_programs
