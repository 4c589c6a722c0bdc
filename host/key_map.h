// Host keys to the PC keyboard's scan code set 1, by physical position (the
// US layout's names). A host key is named either by its USB HID usage on the
// keyboard page, which is what SDL's scancodes are, or by the browser's
// KeyboardEvent.code ("KeyA", "Escape", "ArrowUp").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

struct PcKey {
    std::uint8_t makeCode = 0;
    bool extended = false;  // sent with the E0h prefix
};

// None for keys the 101/102-key keyboard does not have.
std::optional<PcKey> PcKeyForUsbUsage(int usage);
std::optional<PcKey> PcKeyForDomCode(std::string_view code);

}  // namespace host
