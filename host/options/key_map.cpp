/*
 * Translates host keys to PC scan codes through one constant table that is searched from two
 * sides, by USB usage or by browser code, so both ways of naming a key give the same result. A key
 * without a row yields nullopt, which the caller has to handle. Scripted keys take another path:
 * their names are looked up in pc::Keyboard's own list and never touch the table.
 */
#include "host/options/key_map.h"
#include "lib/text/ascii.h"

namespace host {
namespace {

// One physical key under both of its host names. The code is a view of a string literal, so a row
// owns nothing and the table can be constexpr.
struct Entry {
    int usbUsage;
    std::string_view domCode;
    PcKey key;
};

// Rows run in scan code order, first the plain codes and then the prefixed ones. The searches stop
// at the first match, so a usage or a code must not occur twice. A make code may: 0x48 is Numpad8
// alone and ArrowUp with the prefix, so both fields of PcKey are needed to tell keys apart.
constexpr Entry kKeys[] = {
    {0x29, "Escape", {0x01}},
    {0x1E, "Digit1", {0x02}},
    {0x1F, "Digit2", {0x03}},
    {0x20, "Digit3", {0x04}},
    {0x21, "Digit4", {0x05}},
    {0x22, "Digit5", {0x06}},
    {0x23, "Digit6", {0x07}},
    {0x24, "Digit7", {0x08}},
    {0x25, "Digit8", {0x09}},
    {0x26, "Digit9", {0x0A}},
    {0x27, "Digit0", {0x0B}},
    {0x2D, "Minus", {0x0C}},
    {0x2E, "Equal", {0x0D}},
    {0x2A, "Backspace", {0x0E}},
    {0x2B, "Tab", {0x0F}},
    {0x14, "KeyQ", {0x10}},
    {0x1A, "KeyW", {0x11}},
    {0x08, "KeyE", {0x12}},
    {0x15, "KeyR", {0x13}},
    {0x17, "KeyT", {0x14}},
    {0x1C, "KeyY", {0x15}},
    {0x18, "KeyU", {0x16}},
    {0x0C, "KeyI", {0x17}},
    {0x12, "KeyO", {0x18}},
    {0x13, "KeyP", {0x19}},
    {0x2F, "BracketLeft", {0x1A}},
    {0x30, "BracketRight", {0x1B}},
    {0x28, "Enter", {0x1C}},
    {0xE0, "ControlLeft", {0x1D}},
    {0x04, "KeyA", {0x1E}},
    {0x16, "KeyS", {0x1F}},
    {0x07, "KeyD", {0x20}},
    {0x09, "KeyF", {0x21}},
    {0x0A, "KeyG", {0x22}},
    {0x0B, "KeyH", {0x23}},
    {0x0D, "KeyJ", {0x24}},
    {0x0E, "KeyK", {0x25}},
    {0x0F, "KeyL", {0x26}},
    {0x33, "Semicolon", {0x27}},
    {0x34, "Quote", {0x28}},
    {0x35, "Backquote", {0x29}},
    {0xE1, "ShiftLeft", {0x2A}},
    {0x31, "Backslash", {0x2B}},
    {0x1D, "KeyZ", {0x2C}},
    {0x1B, "KeyX", {0x2D}},
    {0x06, "KeyC", {0x2E}},
    {0x19, "KeyV", {0x2F}},
    {0x05, "KeyB", {0x30}},
    {0x11, "KeyN", {0x31}},
    {0x10, "KeyM", {0x32}},
    {0x36, "Comma", {0x33}},
    {0x37, "Period", {0x34}},
    {0x38, "Slash", {0x35}},
    {0xE5, "ShiftRight", {0x36}},
    {0x55, "NumpadMultiply", {0x37}},
    {0xE2, "AltLeft", {0x38}},
    {0x2C, "Space", {0x39}},
    {0x39, "CapsLock", {0x3A}},
    {0x3A, "F1", {0x3B}},
    {0x3B, "F2", {0x3C}},
    {0x3C, "F3", {0x3D}},
    {0x3D, "F4", {0x3E}},
    {0x3E, "F5", {0x3F}},
    {0x3F, "F6", {0x40}},
    {0x40, "F7", {0x41}},
    {0x41, "F8", {0x42}},
    {0x42, "F9", {0x43}},
    {0x43, "F10", {0x44}},
    {0x53, "NumLock", {0x45}},
    {0x47, "ScrollLock", {0x46}},
    {0x5F, "Numpad7", {0x47}},
    {0x60, "Numpad8", {0x48}},
    {0x61, "Numpad9", {0x49}},
    {0x56, "NumpadSubtract", {0x4A}},
    {0x5C, "Numpad4", {0x4B}},
    {0x5D, "Numpad5", {0x4C}},
    {0x5E, "Numpad6", {0x4D}},
    {0x57, "NumpadAdd", {0x4E}},
    {0x59, "Numpad1", {0x4F}},
    {0x5A, "Numpad2", {0x50}},
    {0x5B, "Numpad3", {0x51}},
    {0x62, "Numpad0", {0x52}},
    {0x63, "NumpadDecimal", {0x53}},
    {0x64, "IntlBackslash", {0x56}},
    {0x44, "F11", {0x57}},
    {0x45, "F12", {0x58}},
    // The keys of the 101-key keyboard that come with the E0h prefix.
    {0x58, "NumpadEnter", {0x1C, true}},
    {0xE4, "ControlRight", {0x1D, true}},
    {0x54, "NumpadDivide", {0x35, true}},
    {0xE6, "AltRight", {0x38, true}},
    {0x4A, "Home", {0x47, true}},
    {0x52, "ArrowUp", {0x48, true}},
    {0x4B, "PageUp", {0x49, true}},
    {0x50, "ArrowLeft", {0x4B, true}},
    {0x4F, "ArrowRight", {0x4D, true}},
    {0x4D, "End", {0x4F, true}},
    {0x51, "ArrowDown", {0x50, true}},
    {0x4E, "PageDown", {0x51, true}},
    {0x49, "Insert", {0x52, true}},
    {0x4C, "Delete", {0x53, true}},
};

}  // namespace

// A linear search; usage 0x52 finds the ArrowUp row and returns {0x48, true}. Zero, negative and
// unlisted usages fall through to nullopt.
std::optional<PcKey> PcKeyForUsbUsage(int usage) {
    for (const Entry& e : kKeys) {
        if (e.usbUsage == usage) return e.key;
    }
    return std::nullopt;
}

// The comparison is exact, including case: "KeyA" is found, "keya" and an empty code are not.
std::optional<PcKey> PcKeyForDomCode(std::string_view code) {
    for (const Entry& e : kKeys) {
        if (e.domCode == code) return e.key;
    }
    return std::nullopt;
}

// Lowering the name first is what makes "SPACE" and "space" the same key; the lookup itself is
// left to the keyboard.
std::optional<pc::KeyCode> ScriptedKeyForName(std::string_view name) {
    return pc::Keyboard::KeyCodeForName(xp::AsciiLower(name));
}

// The separator goes in front of each name but the first, so the text has no space at either end.
std::string ScriptedKeyNames() {
    std::string text;
    for (const std::string_view name : pc::Keyboard::KeyNames()) {
        if (!text.empty()) text += ' ';
        text += name;
    }
    return text;
}

}  // namespace host
