// Host keys to the PC keyboard's scan code set 1, by physical position.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>

namespace host {

struct PcKey {
    std::uint8_t makeCode = 0;
    bool extended = false;  // sent with the E0h prefix
};

// None for keys the 101-key keyboard does not have.
std::optional<PcKey> PcKeyForScancode(SDL_Scancode scancode);

}  // namespace host
