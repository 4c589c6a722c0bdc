/*
 * Turns a message into a small box of text drawn straight into a 32-bit canvas. The text is first
 * reduced to one byte per glyph, then broken into at most kMessageLines lines, and the box is
 * sized to the widest of them. MessageBox and DrawMessage derive layout and lines from the same
 * text and area, so a caller can learn the rectangle without drawing and get the same one.
 */
#include "host/window/on_screen_message.h"

#include <algorithm>
#include <span>

#include "pc/fonts/rom_fonts.h"

namespace host {
namespace {

constexpr int kGlyphWidth = 8, kGlyphHeight = 16;
constexpr std::uint32_t kText = 0xFFFFFF, kBox = 0x202020, kEdge = 0x808080;

struct Layout {
    int scale = 1, padding = 0, columns = 0;
};

Layout LayoutFor(const Rect& area) {
    Layout layout;
    // Rounded up, so the font grows just past each multiple of 480 rows: 480 gives 1, 481 gives 2,
    // 1080 gives 3.
    layout.scale = std::max(1, (area.height + 479) / 480);
    layout.padding = 4 * layout.scale;
    const int margin = 2 * layout.padding;
    // Room is taken off for margin and padding on both sides: at 640 x 480 that is (640 - 16 - 8)
    // / 8 = 77 columns. An area too narrow gives 0, and then no message.
    layout.columns = std::max(0, (area.width - 2 * margin - 2 * layout.padding) / (kGlyphWidth * layout.scale));
    return layout;
}

}  // namespace

// A negative column count means no limit, which MessageLines uses to convert the whole text before
// breaking it.
std::string MessageCharacters(std::string_view utf8, int columns) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out += byte < 0x20 ? ' ' : static_cast<char>(byte);
        } else if ((byte & 0xC0) != 0x80) {
            out += '?';  // the lead byte of a character the font may not have; its continuation bytes are skipped
        }
    }
    // The dots count toward the room: ten characters in 8 columns keep five and add three dots,
    // while 2 columns hold two dots and no text.
    if (columns >= 0 && static_cast<int>(out.size()) > columns) {
        out.resize(static_cast<std::size_t>(std::max(columns - 3, 0)));
        out += std::string(static_cast<std::size_t>(std::min(columns, 3)), '.');
    }
    return out;
}

std::vector<std::string> MessageLines(std::string_view utf8, int columns) {
    std::string rest = MessageCharacters(utf8, -1);
    std::vector<std::string> lines;
    if (columns <= 0) return lines;
    // Stops one line short of the limit, so that whatever is left goes into the last line, where
    // it may be cut with dots.
    while (!rest.empty() && static_cast<int>(lines.size()) < kMessageLines - 1 &&
           static_cast<int>(rest.size()) > columns) {
        // Broken after the last blank that fits, else after the last '/'
        // (a path), else where the room ends.
        const auto last = static_cast<std::size_t>(columns - 1);
        std::size_t cut = rest.find_last_of(' ', last);
        if (cut == std::string::npos || cut == 0) cut = rest.find_last_of('/', last);
        // The blank or slash stays with the line before it. A break at index 0 is refused, as it
        // would give a line of that one character; the cut is at least 1, so the loop always
        // advances.
        cut = cut == std::string::npos || cut == 0 ? static_cast<std::size_t>(columns) : cut + 1;
        std::string line = rest.substr(0, cut);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        rest.erase(0, cut);
    }
    if (!rest.empty()) lines.push_back(MessageCharacters(rest, columns));
    return lines;
}

Rect MessageBox(std::string_view text, const Rect& area) {
    const Layout layout = LayoutFor(area);
    const std::vector<std::string> lines = MessageLines(text, layout.columns);
    if (lines.empty()) return {};
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    const int margin = 2 * layout.padding;
    return Rect{area.x + margin, area.y + margin,
                static_cast<int>(widest) * kGlyphWidth * layout.scale + 2 * layout.padding,
                static_cast<int>(lines.size()) * kGlyphHeight * layout.scale + 2 * layout.padding};
}

Rect DrawMessage(std::string_view text, const Rect& area, std::uint32_t* canvas, int pitch) {
    const Layout layout = LayoutFor(area);
    const std::vector<std::string> lines = MessageLines(text, layout.columns);
    const Rect box = MessageBox(text, area);
    // No lines, so the canvas stays untouched.
    if (box.width == 0) return box;
    for (int y = box.y; y < box.y + box.height; ++y) {
        // The pitch counts pixels, not bytes.
        std::uint32_t* row = canvas + static_cast<std::ptrdiff_t>(y) * pitch;
        const bool edgeRow = y == box.y || y == box.y + box.height - 1;
        for (int x = box.x; x < box.x + box.width; ++x) {
            row[x] = edgeRow || x == box.x || x == box.x + box.width - 1 ? kEdge : kBox;
        }
    }
    const std::span<const std::uint8_t> font = pc::fonts::RomFont8x16;
    const int s = layout.scale;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int top = box.y + layout.padding + static_cast<int>(l) * kGlyphHeight * s;
        for (std::size_t c = 0; c < lines[l].size(); ++c) {
            const std::uint8_t code = static_cast<std::uint8_t>(lines[l][c]);
            const int left = box.x + layout.padding + static_cast<int>(c) * kGlyphWidth * s;
            for (int line = 0; line < kGlyphHeight; ++line) {
                // Each glyph is 16 bytes, one per row with the leftmost pixel in the top bit: row
                // 3 of 'A' (65) is byte 65 * 16 + 3 = 1043.
                const std::uint8_t bits = font[std::size_t{code} * kGlyphHeight + static_cast<std::size_t>(line)];
                for (int bit = 0; bit < kGlyphWidth; ++bit) {
                    if ((bits & (0x80 >> bit)) == 0) continue;
                    // A set bit becomes a square of s x s pixels; clear bits leave the box colour
                    // showing.
                    for (int dy = 0; dy < s; ++dy) {
                        std::uint32_t* row = canvas + static_cast<std::ptrdiff_t>(top + line * s + dy) * pitch;
                        std::fill_n(row + left + bit * s, s, kText);
                    }
                }
            }
        }
    }
    return box;
}

}  // namespace host
