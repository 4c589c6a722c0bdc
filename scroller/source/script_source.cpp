/*
 * Compiles the script text line by line into bytes, keeping beside each byte the line and column
 * it came from. Comment and label lines are taken out first, then the line break before a kept
 * line becomes a blank unless the previous line was joined, and then the characters and escapes
 * are emitted. The first fault throws, and the length is checked only once all bytes are known.
 */
#include "scroller/source/script_source.h"

#include "scroller/content.h"
#include "scroller/source/source_lines.h"

namespace scroller::source {
namespace {

std::string Hex(unsigned v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

// Returns -1 for anything but a hex digit; the \x branch uses the same value for a digit cut off
// by the line's end.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string ByteFault(std::uint8_t c) {
    const std::string escape = "\\x" + Hex(c);
    if (c == '\t') return "a tab is not allowed (write " + escape + " for the byte)";
    if (c == '\r') return "a carriage return is not allowed (save the file with plain line feeds)";
    return "byte " + Hex(c) + "h is not printable ASCII (write " + escape + " for it)";
}

}  // namespace

CompiledScript CompileScriptSource(std::string_view text, const std::string& file) {
    CompiledScript script;
    bool joined = true;  // nothing stands before the first line
    int lineNumber = 0;
    for (std::string_view line : Lines(text)) {
        ++lineNumber;
        // Has to be tested before the plain comment below, which would also match "#@" and drop
        // the label.
        if (line.rfind("#@", 0) == 0) {
            const std::string name(Trimmed(line.substr(2)));
            if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
                throw SourceError(file, {lineNumber, 3}, "a label is one word: #@ name");
            }
            for (const ScriptLabel& label : script.labels) {
                if (label.name == name)
                    throw SourceError(file, {lineNumber, 4}, "label \"" + name + "\" is given twice");
            }
            // The blank for the previous line break is not added yet: in "A", "#@ x", "B" the
            // label gets index 1, the blank, and B lands at 2.
            script.labels.push_back({name, script.bytes.size()});
            continue;
        }
        // Leaves joined and script.end alone, so a join reaches across comment lines.
        if (!line.empty() && line.front() == '#') continue;
        if (!joined) {
            script.bytes.push_back(' ');
            // The blank is placed just after the previous kept line's last character; bytes and
            // places must grow together.
            script.places.push_back(script.end);
        }
        joined = false;
        const auto emit = [&script, lineNumber](std::uint8_t byte, std::size_t at) {
            script.bytes.push_back(byte);
            script.places.push_back({lineNumber, static_cast<int>(at) + 1});
        };
        for (std::size_t at = 0; at < line.size(); ++at) {
            const auto c = static_cast<std::uint8_t>(line[at]);
            const SourcePlace here{lineNumber, static_cast<int>(at) + 1};
            // The unsigned cast above makes bytes from 80h up compare as greater than 7Eh, not as
            // negative.
            if (c < 0x20 || c > 0x7E) throw SourceError(file, here, ByteFault(c));
            if (c != '\\') {
                emit(c, at);
                continue;
            }
            if (at + 1 == line.size()) {
                joined = true;
                break;
            }
            const char kind = line[at + 1];
            if (kind == '\\') {
                emit('\\', at);
                ++at;
            } else if (kind == 'x') {
                const int high = at + 2 < line.size() ? HexDigit(line[at + 2]) : -1;
                const int low = at + 3 < line.size() ? HexDigit(line[at + 3]) : -1;
                if (high < 0 || low < 0) throw SourceError(file, here, "\\x takes two hex digits");
                emit(static_cast<std::uint8_t>(high * 16 + low), at);
                // Skips x and both digits; the loop's own step passes the backslash.
                at += 3;
            } else {
                throw SourceError(file, here,
                                  "unknown escape \\" + std::string(1, kind) +
                                      " (\\xHH is a byte, \\\\ a backslash, \\ at the line's end joins lines)");
            }
        }
        script.end = {lineNumber, static_cast<int>(line.size()) + 1};
    }
    if (script.bytes.size() > scroller::kScriptBytes) {
        throw SourceError(
            file, script.places[scroller::kScriptBytes],
            "the script passes its 7,000 bytes here (it has " + std::to_string(script.bytes.size()) + ")");
    }
    return script;
}

}  // namespace scroller::source
