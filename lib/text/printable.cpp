/*
 * Copies text for a message from left to right, passing on printable ASCII and the multi-byte
 * sequences that Utf8Length accepts. Where that returns 0, Printable escapes a single byte and
 * tries again at the next, so one broken byte does not swallow the good text after it.
 */
#include "lib/text/printable.h"

#include <cstdio>

namespace xp {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (a
// printable character of two to four bytes), or 0.
std::size_t Utf8Length(std::string_view text) {
    // Needs at least one byte; the caller's loop condition sees to that.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
        : lead >= 0xE0                                      ? 3
        : lead >= 0xC2 && lead <= 0xDF                      ? 2
                                                            : 0;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    }
    // text[1] exists: length is at least 2 here and text is no shorter.
    const auto second = static_cast<unsigned char>(text[1]);
    if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;  // a surrogate
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second >= 0x90) return 0;
    if (lead == 0xC2 && second < 0xA0) return 0;  // C1 controls
    return length;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t maxBytes) {
    std::string shown;
    std::size_t at = 0;
    while (at < text.size()) {
        // Tested between whole characters and escapes, so none is cut in half; the last one may
        // reach past maxBytes. With a limit of 3, "ab" and a newline give 4 bytes before the dots.
        if (shown.size() >= maxBytes) return shown + "...";
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
            ++at;
            continue;
        }
        if (const std::size_t length = c >= 0x80 ? Utf8Length(text.substr(at)) : 0; length > 0) {
            shown += text.substr(at, length);
            at += length;
            continue;
        }
        switch (c) {
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\t':
                shown += "\\t";
                break;
            default: {
                // An escape takes 4 characters and the closing zero.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", c);
                shown += escape;
            }
        }
        ++at;
    }
    return shown;
}

}  // namespace xp
