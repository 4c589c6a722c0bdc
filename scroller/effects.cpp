/*
 * Carries out the numbered effects that clear the text screen, bring the picture in and take it
 * out again. RunTextEffect works on the palette or on the character shapes, RunPictureEffect on
 * the frame buffer and palette. They share two work areas in Scroller: paletteWork holds the DAC
 * values between reading and loading, and stripBuffer holds the font while it is shifted. Steps
 * are paced by the vertical retrace or a delay, so the number of steps sets how long an effect
 * lasts.
 */
#include "scroller/effects.h"

#include <array>
#include <cstddef>

#include "pc/machine.h"
#include "scroller/colour_cycling.h"
#include "scroller/scroll.h"
#include "scroller/scroller.h"
#include "scroller/video_ops.h"

namespace scroller {
namespace {

constexpr std::uint32_t kFrameBuffer = 0xA0000;
constexpr std::uint32_t kFontPlaneWindow = 0xA0000;
constexpr std::size_t kFontPlaneBytes = 8192;  // character set 0: 256 characters x 32 lines
constexpr std::uint16_t kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8, kDacData = 0x3C9;
// DAC components go up to 63, so 64 steps of 1 are enough to take any of them to 0 or up from it.
constexpr int kFadeSteps = 64;
constexpr std::uint16_t kSlideDelayHundredths = 10;
constexpr int kSlideSteps = 8;

void LoadPaletteWork(Scroller& scroller) { LoadDacBlock(scroller.machine, 0, 256, scroller.paletteWork); }

// ReadDac; every component that is not 0 lowered by 1; retrace; DAC loaded.
void DarkenStep(Scroller& scroller) {
    // Starting from what the DAC holds now, not from a stored palette, lets the fade work on the
    // text screen's colours and on colours that cycling has moved.
    ReadDac(scroller);
    for (std::uint8_t& component : scroller.paletteWork) {
        if (component != 0) --component;
    }
    // Waiting until just before the load keeps the palette change out of the visible part of the
    // frame.
    WaitRetrace(scroller.machine);
    LoadPaletteWork(scroller);
}

// Each step reads back the shapes the previous one wrote and moves them one pixel. A line is eight
// pixels in a byte, so eight shifts empty it: 0x18 going right becomes 0x0C, 0x06, 0x03, 0x01,
// then 0. The character codes on the screen are not touched. stripBuffer is overwritten.
void SlideCharacters(Scroller& scroller, bool right) {
    for (int step = 0; step < kSlideSteps; ++step) {
        ReadFontPlane(scroller);
        for (std::size_t i = 0; i < kFontPlaneBytes; ++i) {
            std::uint8_t& line = scroller.stripBuffer[i];
            line = static_cast<std::uint8_t>(right ? line >> 1 : line << 1);
        }
        // The loop above works on the program's own buffer, so its time has to be charged to the
        // machine separately.
        scroller.machine.chargeByteLoop(kFontPlaneBytes);
        DelayHundredths(scroller.machine, kSlideDelayHundredths);
        WriteFontPlane(scroller);
    }
}

void CopyRow(Scroller& scroller, int y) {
    const auto offset = static_cast<std::uint32_t>(y * kPictureWidth);
    scroller.machine.writeBlock16(kFrameBuffer + offset, scroller.picture.data() + offset, kPictureWidth / 2);
}

// The pixels of a column lie a whole row apart, so they are written one at a time, unlike the
// block copy of a row.
void CopyColumn(Scroller& scroller, int x) {
    for (int y = 0; y < kPictureHeight; ++y) {
        const auto offset = static_cast<std::uint32_t>(y * kPictureWidth + x);
        scroller.machine.write8(kFrameBuffer + offset, scroller.picture[offset]);
    }
}

void CopyPicture(Scroller& scroller) {
    scroller.machine.writeBlock16(kFrameBuffer, scroller.picture.data(), kPictureBytes / 2);
}

// Effects 1 to 8: `steps` steps, each copying what `copy` gives for step k,
// then a colour-cycling step and a retrace wait.
template <typename Copy>
void Wipe(Scroller& scroller, int steps, Copy copy) {
    for (int k = 0; k < steps; ++k) {
        copy(k);
        CycleColours(scroller);
        WaitRetrace(scroller.machine);
    }
}

void FadeIn(Scroller& scroller) {
    pc::Machine& machine = scroller.machine;
    {
        pc::Cpu& cpu = machine.cpu();
        // With interrupts off, no handler can touch the DAC between the index and the 768 data
        // writes that depend on it. Restoring the saved flags, instead of simply enabling
        // interrupts, keeps the caller's state.
        const std::uint16_t flags = cpu.saveFlags();
        cpu.cli();
        machine.out8(kDacWriteIndex, 0);
        for (std::size_t i = 0; i < kPaletteBytes; ++i) machine.out8(kDacData, 0);
        cpu.restoreFlags(flags);
    }
    // The palette is all black at this point, so the copy cannot be seen.
    CopyPicture(scroller);
    for (int step = 0; step < kFadeSteps; ++step) {
        ReadDac(scroller);
        for (std::size_t i = 0; i < kPaletteBytes; ++i) {
            // Components start at 0 and only rise, stopping when they match: a target of 40 is
            // reached after 40 steps and held for the other 24.
            if (scroller.paletteWork[i] != scroller.content.palette[i]) ++scroller.paletteWork[i];
        }
        WaitRetrace(machine);
        LoadPaletteWork(scroller);
    }
}

void FadeOutWhileScrolling(Scroller& scroller) {
    for (int step = 0; step < kFadeSteps; ++step) {
        DarkenStep(scroller);
        // The last step only darkens. By then the screen is black, so the strip is not moved or
        // drawn again.
        if (step == kFadeSteps - 1) break;
        CycleColours(scroller);
        ScrollStep(scroller);
        WaveStep(scroller);
        DrawStrip(scroller);
    }
}

}  // namespace

void RunTextEffect(Scroller& scroller, std::uint8_t index) {
    switch (index) {
        case 1:
            for (int step = 0; step < kFadeSteps; ++step) DarkenStep(scroller);
            break;
        case 2:
            SlideCharacters(scroller, true);
            break;
        case 3:
            SlideCharacters(scroller, false);
            break;
        default:
            break;  // 0: none
    }
}

void RunPictureEffect(Scroller& scroller, std::uint8_t index) {
    constexpr int kW = kPictureWidth, kH = kPictureHeight;
    switch (index) {
        case 0:
            // With the display off, the picture appears whole instead of being seen as it is
            // copied.
            DisplayOff(scroller.machine);
            CopyPicture(scroller);
            DisplayOn(scroller.machine);
            break;
        case 1:
            // Step 0 copies the bottom row and the last step the top one, so the picture rises
            // from below.
            Wipe(scroller, kH, [&](int k) { CopyRow(scroller, kH - 1 - k); });
            break;
        case 2:
            Wipe(scroller, kH, [&](int k) { CopyRow(scroller, k); });
            break;
        case 3:
            Wipe(scroller, kW, [&](int k) { CopyColumn(scroller, kW - 1 - k); });
            break;
        case 4:
            Wipe(scroller, kW, [&](int k) { CopyColumn(scroller, k); });
            break;
        case 5:
            // Two rows per step close in from the edges: with 200 rows, step 0 copies 0 and 199,
            // and step 99 copies 99 and 100.
            Wipe(scroller, kH / 2, [&](int k) {
                CopyRow(scroller, k);
                CopyRow(scroller, kH - 1 - k);
            });
            break;
        case 6:
            // The reverse of effect 5: it starts with the two middle rows and opens outwards.
            Wipe(scroller, kH / 2, [&](int k) {
                CopyRow(scroller, kH / 2 - 1 - k);
                CopyRow(scroller, kH / 2 + k);
            });
            break;
        case 7:
            Wipe(scroller, kW / 2, [&](int k) {
                CopyColumn(scroller, k);
                CopyColumn(scroller, kW - 1 - k);
            });
            break;
        case 8:
            Wipe(scroller, kW / 2, [&](int k) {
                CopyColumn(scroller, kW / 2 - 1 - k);
                CopyColumn(scroller, kW / 2 + k);
            });
            break;
        case 9:
            FadeIn(scroller);
            break;
        case 10:
            FadeOutWhileScrolling(scroller);
            break;
        default:
            break;
    }
}

void ReadFontPlane(Scroller& scroller) {
    const EngineConfig& config = scroller.content.config;
    // The first sequence makes the font plane reachable in the window and the second restores text
    // access. Leaving out the second would leave the text screen's memory mapped wrongly for
    // whatever comes next.
    ApplyVgaSequence(scroller.machine, config.fontPlaneAccess);
    scroller.machine.readBlock8(kFontPlaneWindow, scroller.stripBuffer.data(), kFontPlaneBytes);
    ApplyVgaSequence(scroller.machine, config.textModeAccess);
}

void WriteFontPlane(Scroller& scroller) {
    const EngineConfig& config = scroller.content.config;
    ApplyVgaSequence(scroller.machine, config.fontPlaneAccess);
    // The 8,192 bytes go out as 4,096 words.
    scroller.machine.writeBlock16(kFontPlaneWindow, scroller.stripBuffer.data(), kFontPlaneBytes / 2);
    ApplyVgaSequence(scroller.machine, config.textModeAccess);
}

void ReadDac(Scroller& scroller) {
    pc::Machine& machine = scroller.machine;
    // The read index is set once; the DAC moves on by itself after each red, green and blue, so
    // successive reads give the whole palette in order.
    machine.out8(kDacReadIndex, 0);
    for (std::uint8_t& component : scroller.paletteWork) component = machine.in8(kDacData);
}

}  // namespace scroller
