// Code page 437, the character set of the PC's text mode, as Unicode: the
// glyphs the screen shows, so 01h is a smiling face and 0Ah a ring. 00h
// (a blank glyph) is given as a space. A table of our own: glibc's iconv
// (IBM437) gives the control characters for 00h-1Fh and 7Fh instead of the
// glyphs, and the browser build's C library has no such conversion.
#pragma once

#include <cstdint>
#include <string>

namespace host {

char32_t Cp437ToUnicode(std::uint8_t character);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace host
