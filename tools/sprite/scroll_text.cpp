/*
 * Reads the scroll text and checks it against kScrollSections before joining the sections into one
 * zero-terminated byte string. The file is first split into lines, one per section; then each line
 * is checked for its characters, its length and its outer spaces, in that order. The first fault
 * ends the work with an InputError, so the caller gets either the complete text or nothing.
 */
#include "tools/sprite/scroll_text.h"

#include <string>

#include "tools/sprite/palette_text.h"

namespace xp::sprite {
namespace {

bool InFont(char c) { return (c >= 'a' && c <= 'z') || c == '-' || c == ' '; }

// The length test comes first, so an empty line gives 0 and a line of spaces counts in full from
// either end.
int CountSpaces(const std::string& line, bool fromEnd) {
    int n = 0;
    while (n < static_cast<int>(line.size()) && line[fromEnd ? line.size() - 1 - n : n] == ' ') ++n;
    return n;
}

}  // namespace

std::vector<std::uint8_t> ReadScrollText(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> source = ReadSourceFile(file);
    const std::string text(source.begin(), source.end());

    std::vector<std::string> lines;
    // A newline at the very end adds no empty line: "a\nb\n" and "a\nb" both give two lines.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Lets files with CR LF line ends pass, as '\r' is not in the font.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    constexpr std::size_t kSections = std::size(kScrollSections);
    if (lines.size() != kSections) {
        throw InputError(file.string() + ": needs " + std::to_string(kSections) + " lines (one per section), has " +
                         std::to_string(lines.size()));
    }

    std::vector<std::uint8_t> bytes;
    for (std::size_t s = 0; s < kSections; ++s) {
        const std::string& line = lines[s];
        const TextSection& want = kScrollSections[s];
        const std::string where = file.string() + ":" + std::to_string(s + 1);
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!InFont(line[i])) {
                // Going through unsigned char keeps codes above 127 positive in the message: byte
                // E9h shows as 233, not as a negative number.
                const auto code = static_cast<unsigned>(static_cast<unsigned char>(line[i]));
                throw InputError(where + ": column " + std::to_string(i + 1) + ": character " +
                                 (code >= 0x20 && code < 0x7F ? "'" + std::string(1, line[i]) + "'"
                                                              : "code " + std::to_string(code)) +
                                 " has no glyph (only a-z, hyphen and space)");
            }
        }
        if (static_cast<int>(line.size()) != want.length) {
            throw InputError(where + ": section " + std::to_string(s + 1) + " has " + std::to_string(line.size()) +
                             " characters, needs " + std::to_string(want.length));
        }
        const int leading = CountSpaces(line, false), trailing = CountSpaces(line, true);
        if (leading != want.leadingSpaces || trailing != want.trailingSpaces) {
            throw InputError(where + ": section " + std::to_string(s + 1) + " begins with " + std::to_string(leading) +
                             " and ends with " + std::to_string(trailing) + " spaces, needs " +
                             std::to_string(want.leadingSpaces) + " and " + std::to_string(want.trailingSpaces));
        }
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    // With the current sections the result is 307 + 490 + 1 = 798 bytes.
    bytes.push_back(0);
    return bytes;
}

}  // namespace xp::sprite
