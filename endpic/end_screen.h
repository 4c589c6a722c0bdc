// `endpic`, the end screen: the built-in picture until a key is waiting, then
// the credit line in text mode in three brightening colours, a character swept
// up the first column, and exit code 0.
#pragma once

#include <string_view>

#include "endpic/end_picture.h"

namespace pc {
class Machine;
}

namespace endpic {

constexpr std::string_view kCreditLine = "Graphx & Coding By Pembrivox";

// The program's state: one fixed record for the run.
struct EndScreen {
    Palette paletteBuffer{};  // `PaletteBuffer`: the display's palette is loaded from it
    unsigned sweepColumn = 1;
    unsigned sweepRow = 25;  // 25 down to 2
};

// The main sequence; ends through DOS terminate with exit code 0.
void Run(pc::Machine& machine);

}  // namespace endpic
