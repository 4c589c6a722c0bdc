// Faults in the sources of a content set: one line naming the file, and the
// line and column where they apply.
#pragma once

#include <stdexcept>
#include <string>

namespace scroller::source {

// A place in a source text, counted from 1; 0 where it does not apply.
struct SourcePlace {
    int line = 0;
    int column = 0;
    friend bool operator==(const SourcePlace&, const SourcePlace&) = default;
};

// "FILE:LINE:COLUMN: message", "FILE:LINE: message" or "FILE: message".
inline std::string Located(const std::string& file, SourcePlace place, const std::string& message) {
    std::string where = file;
    if (place.line > 0) where += ":" + std::to_string(place.line);
    if (place.line > 0 && place.column > 0) where += ":" + std::to_string(place.column);
    return where + ": " + message;
}

class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, SourcePlace place, const std::string& message)
        : std::runtime_error(Located(file, place, message)) {}
    SourceError(const std::string& file, const std::string& message) : SourceError(file, {}, message) {}
};

}  // namespace scroller::source
