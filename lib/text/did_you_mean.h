// "did you mean": the known name closest to a mistyped one, for messages.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace xp {

// Edits (insert, delete, replace, swap of neighbours) from a to b, ASCII case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The known name nearest to `given` when it is close (at most 1 edit for
// names of up to 4 characters, 2 up to 8, else 3), else empty; the first of
// equally near ones. A known name that starts with `given` (3 characters or
// more) counts as one edit away.
std::string ClosestName(std::string_view given, std::span<const std::string_view> known);
std::string ClosestName(std::string_view given, std::span<const std::string> known);

// " (did you mean 'X'?)" for the closest name, else empty.
std::string DidYouMean(std::string_view given, std::span<const std::string_view> known);
std::string DidYouMean(std::string_view given, std::span<const std::string> known);

// "a, b, c": the names for a message.
std::string NameList(std::span<const std::string_view> names);

}  // namespace xp
