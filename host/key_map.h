// Host keys to the PC keyboard's scan code set 1, by physical position.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/keyboard.h"

namespace host {

struct PcKey {
    std::uint8_t makeCode = 0;
    bool extended = false;  // sent with the E0h prefix
};

// None for keys the 101-key keyboard does not have.
std::optional<PcKey> PcKeyForScancode(SDL_Scancode scancode);

// A key of --keys by name, in any case ("Esc", "SPACE", "a").
std::optional<pc::KeyCode> ScriptedKeyForName(std::string_view name);
// The names ScriptedKeyForName takes, for a message: "esc, space, ...".
std::string ScriptedKeyNames();

}  // namespace host
