// Which of the window's own keys (they never reach the program) a key press is:
//
//   Ctrl+F5       screenshot into the capture folder
//   Ctrl+F6       start / stop a WAV recording
//   Ctrl+F7       start / stop an FM capture (DRO)
//   Ctrl+Alt+F5   start / stop a video (.mp4, or .mkv)
//   Ctrl+F8       the same: X servers and Linux desktops take Ctrl+Alt+F5 for
//                 a switch to virtual terminal 5, so it never reaches a window there
//   Alt+Pause     pause / resume the virtual PC
//   Ctrl+P        the same, for keyboards without Pause (the programs read
//                 Escape or any key; none gives Ctrl+P a meaning)
//
// With Shift held none of them is: Shift+Ctrl+F5 and the like are the program's.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>

namespace host {

enum class HotkeyAction { None, Screenshot, Wav, Dro, Video, Pause };

// `modifiers`: SDL's KMOD_* bits as the key event carries them.
HotkeyAction HotkeyActionFor(SDL_Scancode key, std::uint16_t modifiers);

}  // namespace host
