/*
 * Fades the screen by subtracting a level from every palette component and sending the result to
 * the DAC at the start of a retrace. FadeIn and FadeOut set the level and step in the shared
 * PaletteState, and FadeStep applies them and uploads through UploadDac. CheckProcessor sets the
 * flag by which UploadDac chooses its port writes, so it belongs before the first fade.
 */
#include "intro/sequence/fades.h"

#include <algorithm>

#include "intro/data/visual_data.h"
#include "intro/intro.h"
#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace intro {
namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;

constexpr std::int8_t kFullBrightness = 0;
// One more than the largest component, 63. The fades test for their end level with ==, so the
// steps must divide 64 evenly: 32 steps of 2.
constexpr std::int8_t kBlack = 64;
constexpr std::int8_t kFadeInStep = -2;
constexpr std::int8_t kFadeOutStep = 2;
constexpr std::uint32_t kPauseRounds = 0xF000;  // busy-wait between fade steps

bool KeyWaiting(Intro& intro) { return intro.machine.biosKeyboard().keyAvailable().has_value(); }

}  // namespace

void CheckProcessor(Intro& intro) {
    const pc::Cpu& cpu = intro.machine.cpu();
    // An 8086 pushes SP already decremented, a 286 or later its value before the push. Equality
    // therefore also holds on processors after the 286.
    intro.sequence.palette.cpuIs286 = cpu.pushSpAndPop() == cpu.stackPointer() ? 1 : 0;
}

void UploadDac(Intro& intro, const std::uint8_t* source, std::uint8_t first, std::uint16_t count) {
    pc::Machine& machine = intro.machine;
    // Restoring the saved flags at the end gives the caller back its own interrupt state instead
    // of always enabling interrupts.
    const std::uint16_t flags = machine.cpu().saveFlags();
    machine.cpu().cli();
    // Start at the beginning of a retrace, never in the middle of one.
    while ((machine.pollPort8(kInputStatus, kVerticalRetrace) & kVerticalRetrace) != 0) {}
    while ((machine.pollPort8(kInputStatus, kVerticalRetrace) & kVerticalRetrace) == 0) {}
    // Written once: the DAC moves to the next entry by itself after three data bytes.
    machine.out8(kDacWriteIndex, first);
    const std::size_t bytes = std::size_t{count} * 3;
    if (intro.sequence.palette.cpuIs286) {
        machine.outBlock8(kDacData, source, bytes);  // REP OUTSB
    } else {
        for (std::size_t i = 0; i < bytes; ++i) machine.out8(kDacData, source[i]);
    }
    machine.cpu().restoreFlags(flags);
}

void FadeStep(Intro& intro) {
    PaletteState& palette = intro.sequence.palette;
    palette.fadeLevel = static_cast<std::int8_t>(palette.fadeLevel + palette.fadeStep);
    // FadeIn's closing call steps from 0 to -2, and this brings it back to full brightness. At
    // level 62 a component of 63 becomes 1 and one of 10 becomes 0.
    if (palette.fadeLevel < 0) palette.fadeLevel = 0;
    const int level = palette.fadeLevel;
    // Subtractive: every component loses the same amount, dark colours reach black first.
    std::transform(
        data::IntroPaletteBytes.begin(), data::IntroPaletteBytes.end(), palette.working.begin(),
        [level](std::uint8_t component) { return static_cast<std::uint8_t>(std::max(component - level, 0)); });
    UploadDac(intro, palette.working.data(), 0, 256);
}

void FadeIn(Intro& intro) {
    PaletteState& palette = intro.sequence.palette;
    palette.fadeLevel = kBlack;
    palette.fadeStep = kFadeInStep;
    // The first level shown is 62. A key already waiting skips the loop altogether, leaving only
    // the final step.
    while (!KeyWaiting(intro)) {
        FadeStep(intro);
        if (palette.fadeLevel == kFullBrightness) break;
        intro.machine.cpu().busyWait(kPauseRounds);
    }
    // Full brightness, also when a key cut the fade short.
    palette.fadeLevel = kFullBrightness;
    FadeStep(intro);
}

void FadeOut(Intro& intro) {
    PaletteState& palette = intro.sequence.palette;
    palette.fadeLevel = kFullBrightness;
    palette.fadeStep = kFadeOutStep;
    // The levels shown run from 2 to 64, with no pause after the last.
    while (!KeyWaiting(intro)) {
        FadeStep(intro);
        if (palette.fadeLevel == kBlack) break;
        intro.machine.cpu().busyWait(kPauseRounds);
    }
    // Level 66: every component 0, also when a key cut the fade short.
    palette.fadeLevel = kBlack;
    FadeStep(intro);
}

}  // namespace intro
