/*
 * Maps a key and its modifier mask to an action without keeping any state. Shift rules everything
 * out first, the Pause key is then settled by itself, and the remaining keys all need Ctrl, with
 * Alt choosing between two meanings or none.
 */
#include "host/window/hotkey_action.h"

#include <SDL2/SDL_keycode.h>

namespace host {

HotkeyAction HotkeyActionFor(SDL_Scancode key, std::uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0, alt = (modifiers & KMOD_ALT) != 0;
    if ((modifiers & KMOD_SHIFT) != 0) return HotkeyAction::None;
    // Settled before the Ctrl test below, which would otherwise turn Alt+Pause into None.
    if (key == SDL_SCANCODE_PAUSE) return alt && !ctrl ? HotkeyAction::Pause : HotkeyAction::None;
    if (!ctrl) return HotkeyAction::None;
    switch (key) {
        case SDL_SCANCODE_F5:
            return alt ? HotkeyAction::Video : HotkeyAction::Screenshot;
        case SDL_SCANCODE_F6:
            return alt ? HotkeyAction::None : HotkeyAction::Wav;
        case SDL_SCANCODE_F7:
            return alt ? HotkeyAction::None : HotkeyAction::Dro;
        case SDL_SCANCODE_F8:
            return alt ? HotkeyAction::None : HotkeyAction::Video;
        case SDL_SCANCODE_P:
            return alt ? HotkeyAction::None : HotkeyAction::Pause;
        default:
            return HotkeyAction::None;
    }
}

}  // namespace host
