// Host keys to the PC keyboard's scan code set 1, by physical position (the
// US layout's names). A host key is named either by its USB HID usage on the
// keyboard page, which is what SDL's scancodes are, or by the browser's
// KeyboardEvent.code ("KeyA", "Escape", "ArrowUp").
#pragma once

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

// None for keys the 101/102-key keyboard does not have.
std::optional<PcKey> PcKeyForUsbUsage(int usage);
std::optional<PcKey> PcKeyForDomCode(std::string_view code);

// A key of --keys by name, in any case ("Esc", "SPACE", "a").
std::optional<pc::KeyCode> ScriptedKeyForName(std::string_view name);
// The names ScriptedKeyForName takes, for a message: "esc, space, ...".
std::string ScriptedKeyNames();

}  // namespace host
