// Records of the main sequence, the scroll line, the keyboard handler and the fades.
#pragma once

#include <array>
#include <cstdint>

#include "pc/types.h"

namespace intro {

// Written by an interrupt handler or read by one: single loads and stores.
using SharedFlag = volatile std::uint8_t;

struct SequencerState {
    SharedFlag sceneEnd = 0;     // 1: the running scene's frame loop ends (Escape, or scene 1's wrap)
    SharedFlag songRunning = 0;  // 1: the music tick advances the song; set by every scene frame
};

// The scroll line of the running scene. Indexes count within the section.
struct ScrollState {
    std::uint16_t cursor = 0;      // character being drawn
    std::int16_t firstX = 0;       // left edge of the first drawn glyph
    std::uint16_t firstIndex = 0;  // first drawn character
    std::uint16_t firstWidth = 0;  // its glyph's width, taken at the start of each draw
    std::uint16_t sectionLength = 0;
    std::uint16_t sectionStart = 0;  // position of the section in the scroll text
    std::uint8_t textWrapped = 0;    // 1 on the frame on which firstIndex wrapped to 0
};

struct KeyboardState {
    pc::FarPtr previousKeyboardHandler;  // INT 9 as it was at installation
};

struct PaletteState {
    std::array<std::uint8_t, 768> working{};  // the palette last computed by FadeStep
    std::uint8_t cpuIs286 = 0;                // 1: 80286 or later, the DAC gets one block output
    std::int8_t fadeLevel = 0;                // subtracted from every component; 0 full, 64 and more black
    std::int8_t fadeStep = 0;                 // added to fadeLevel by each step: -2 in, +2 out
};

struct SequenceState {
    SequencerState sequencer;
    ScrollState scroll;
    KeyboardState keyboard;
    PaletteState palette;
};

}  // namespace intro
