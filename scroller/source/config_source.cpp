/*
 * Turns config text into an engine configuration by overwriting the built-in values one line at a
 * time. The main loop strips the comment, splits at the first '=', brings the key to single
 * spacing and rejects repeats before the key is matched to a field. A small parser bound to the
 * current line checks counts and ranges and raises faults with the file and line. These are caught
 * per line and gathered, so one pass reports faults from several lines, and a configuration is
 * returned only when there are none.
 */
#include "scroller/source/config_source.h"

#include <charconv>
#include <map>
#include <vector>

#include "scroller/source/source_error.h"
#include "scroller/source/source_lines.h"

namespace scroller::source {
namespace {

using scroller::EngineConfig;

// Prints two digits, enough for the 0xFF limit of the hex values.
std::string Hex(unsigned v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

// Keeps a reference to the file name, so it must not outlive that string.
class LineParser {
public:
    LineParser(const std::string& file, int line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string& message) const { throw SourceError(file_, {line_, 0}, message); }

    // The whole trimmed text has to be digits of the base: "1 2" stops at the blank and "-1" at
    // the sign, and both are refused. A value too large for `unsigned` also counts as not a
    // number; one that fits is then held against `high`, which lets callers narrow the result.
    unsigned number(std::string_view text, unsigned high, const std::string& what, int base = 10) const {
        text = Trimmed(text);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            fail(what + ": \"" + std::string(text) + "\" is not a " + (base == 16 ? "hex " : "") + "number");
        }
        if (value > high) {
            fail(what + ": " + std::string(text) + " is above " + (base == 16 ? Hex(high) : std::to_string(high)));
        }
        return value;
    }

    std::vector<std::string_view> list(std::string_view text, char separator, std::size_t count,
                                       const std::string& what) const {
        std::vector<std::string_view> items;
        // Blanks go through `Words`, while any other separator keeps empty items: "1,,3" counts as
        // three, and the empty one is refused later by `number`.
        if (separator == ' ') {
            for (std::string_view word : Words(text)) items.push_back(word);
        } else {
            std::size_t from = 0;
            for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1) {
                items.push_back(text.substr(from, at - from));
            }
            items.push_back(text.substr(from));
        }
        if (items.size() != count) {
            fail(what + " takes " + std::to_string(count) + " values, " + std::to_string(items.size()) +
                 (items.size() == 1 ? " is" : " are") + " given");
        }
        return items;
    }

private:
    const std::string& file_;
    int line_;
};

// Order decides the target: pairs 1-2 become the sequencer part, 3-5 the graphics-controller part.
// Messages count pairs from 1.
scroller::VgaRegisterSequence ParseSequence(const LineParser& p, std::string_view value, const std::string& key) {
    const std::vector<std::string_view> pairs = p.list(value, ' ', 5, key);
    std::array<scroller::RegisterPair, 5> parsed{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::size_t colon = pairs[i].find(':');
        if (colon == std::string_view::npos) {
            p.fail(key + ": \"" + std::string(pairs[i]) + "\" is not an INDEX:VALUE pair in hex");
        }
        const std::string what = key + " pair " + std::to_string(i + 1);
        parsed[i].index = static_cast<std::uint8_t>(p.number(pairs[i].substr(0, colon), 0xFF, what, 16));
        parsed[i].value = static_cast<std::uint8_t>(p.number(pairs[i].substr(colon + 1), 0xFF, what, 16));
    }
    return {{parsed[0], parsed[1]}, {parsed[2], parsed[3], parsed[4]}};
}

// A key matches on its first word and its word count, so "slot" without a number or "entry_effect
// 2" ends at the unknown-key fault.
void ApplySetting(EngineConfig& config, const LineParser& p, std::string_view key, std::string_view value) {
    const std::vector<std::string_view> keyWords = Words(key);
    const std::string name = keyWords.empty() ? std::string() : std::string(keyWords[0]);
    const std::string fullKey(Trimmed(key));
    const auto effect = [&](std::uint8_t& field, unsigned high) {
        field = static_cast<std::uint8_t>(p.number(value, high, fullKey));
    };
    if (keyWords.size() == 1 && name == "text_exit_effect") return effect(config.textExitEffect, 3);
    if (keyWords.size() == 1 && name == "entry_effect") return effect(config.entryEffect, 10);
    if (keyWords.size() == 1 && name == "exit_effect") return effect(config.exitEffect, 10);
    if (keyWords.size() == 1 && name == "font_plane_access") {
        config.fontPlaneAccess = ParseSequence(p, value, fullKey);
        return;
    }
    if (keyWords.size() == 1 && name == "text_mode_access") {
        config.textModeAccess = ParseSequence(p, value, fullKey);
        return;
    }
    if (keyWords.size() == 2 && name == "slot") {
        // Checked first, as it indexes the array; the slot is assigned only after all five values
        // have parsed.
        const unsigned slot = p.number(keyWords[1], 15, "slot number");
        const auto v = p.list(value, ',', 5, fullKey + " (first, last, delay, mode, counter)");
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(p.number(v[i], 255, fullKey)); };
        config.cycleSlots[slot] = {byte(0), byte(1), byte(2), byte(3), byte(4)};
        return;
    }
    if (keyWords.size() == 2 && name == "font") {
        const unsigned font = p.number(keyWords[1], 7, "font number");
        const auto v = p.list(value, ',', 2, fullKey + " (height, selector)");
        const auto word = [&](std::size_t i) { return static_cast<std::uint16_t>(p.number(v[i], 65535, fullKey)); };
        config.fontTable[font] = {word(0), word(1)};
        return;
    }
    p.fail("unknown key \"" + fullKey + "\"");
}

}  // namespace

EngineConfig ParseConfigSource(std::string_view text, const std::string& file) {
    EngineConfig config = scroller::BuiltinEngineConfig();
    std::map<std::string, int> seen;  // normalised key -> line
    SourceFaults faults(file);
    int lineNumber = 0;
    for (std::string_view line : Lines(text)) {
        ++lineNumber;
        const LineParser p(file, lineNumber);
        // Without a '#', `find` gives npos and `substr` keeps the whole line.
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        try {
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos) p.fail("expected KEY = VALUE");
            const std::string_view key = line.substr(0, equals);
            std::string normalised;
            for (std::string_view word : Words(key)) normalised += (normalised.empty() ? "" : " ") + std::string(word);
            if (normalised.empty()) p.fail("a value without a key");
            // The key is noted before its value is parsed, so a line with a bad value still counts
            // as the first use, and the message names that line.
            if (const auto [at, fresh] = seen.emplace(normalised, lineNumber); !fresh) {
                p.fail("\"" + normalised + "\" is given twice (first on line " + std::to_string(at->second) + ")");
            }
            ApplySetting(config, p, normalised, line.substr(equals + 1));
        } catch (const SourceError& e) {
            // Only this line is dropped; the loop goes on to find faults further down.
            faults.add(e);
        }
    }
    if (!faults.empty()) throw SourceErrors(faults);
    return config;
}

}  // namespace scroller::source
