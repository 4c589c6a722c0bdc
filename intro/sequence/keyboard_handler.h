// The intro's keyboard interrupt handler (INT 9): every key goes on to the
// previous handler (the BIOS, which fills its buffer); Escape also asks the
// running scene to end.
#pragma once

namespace intro {

struct Intro;

// Saves the INT 9 vector (DOS 35h) and installs the intro's handler (25h).
void InstallKeyboardHandler(Intro& intro);
// Puts the saved INT 9 vector back (DOS 25h).
void RestoreKeyboardHandler(Intro& intro);
// Reads and discards keys until the BIOS buffer is empty (INT 16h 01h, 00h).
void FlushKeyboard(Intro& intro);

}  // namespace intro
