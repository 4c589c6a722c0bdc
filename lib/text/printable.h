// Outside input in a message: control characters and bytes that are not
// UTF-8 shown as escapes (\x1b, \n, \t), and a long value cut with "...", so
// that a message stays one short line and cannot drive the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xp {

constexpr std::size_t kMaxShownBytes = 120;

std::string Printable(std::string_view text, std::size_t maxBytes = kMaxShownBytes);

}  // namespace xp
