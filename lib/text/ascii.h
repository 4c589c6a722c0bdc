// ASCII case: folding and comparing names, file extensions and option words
// the way DOS and our options read them, whatever the host's locale says.
#pragma once

#include <string>
#include <string_view>

namespace xp {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string_view text);
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);

}  // namespace xp
