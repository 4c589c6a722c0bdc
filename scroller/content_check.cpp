/*
 * Checks the stored blocks of a content set and words what is wrong with them. BlockFault tests a
 * block's length against its limit, then hands it to the check for its kind, which returns the
 * first fault found or an empty string. The script is not searched but read as the interpreter
 * reads it: ReadScript moves one ScriptCursor through the block, gives each command to ReadCommand
 * and gathers findings. Limits set by T commands are carried along in TextLimits and judged when a
 * character is drawn. ScriptFault uses the same reading to learn where the script really ends.
 */
#include "scroller/content_check.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "scroller/content.h"

namespace scroller {
namespace {

constexpr std::size_t kTuneHeaderBytes = 36;
constexpr std::size_t kTuneEventBytes = 4;
constexpr std::size_t kTuneCountAt = 20;
constexpr std::size_t kMaxTuneEvents = (kTuneBytes - kTuneHeaderBytes) / kTuneEventBytes;  // 2,491
constexpr unsigned kMaxDuration = 256 * 48 - 1;  // 255 ticks and the 1/48 remainder
// Octaves run from 0 to 8 and articulations from 0 to 10; TuneFault holds only tones to these two
// limits.
constexpr unsigned kOctaveCount = 9;
constexpr unsigned kArticulationCount = 11;
constexpr std::uint16_t kMaxGlyphHeight = 16;
constexpr std::uint16_t kFirstBuiltinFont = 3;
constexpr std::string_view kEndMarker = "[END]";

// 7000 -> "7,000".
std::string Grouped(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 64000, three are left
        // at i = 2, giving "64,000". Without i > 0, "768" would begin with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Printable ASCII is shown as it is and any other byte as two hex digits, so 0x0D becomes "\x0D"
// and a message never holds a control character.
std::string Quoted(std::uint8_t c) {
    if (c >= 0x20 && c < 0x7F) return std::string("\"") + static_cast<char>(c) + "\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("\"\\x") + kHex[c >> 4] + kHex[c & 15] + "\"";
}

std::string ConfigFault(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kConfigBytes) {
        return "is " + Grouped(bytes.size()) + " bytes, a configuration is exactly " + Grouped(kConfigBytes);
    }
    // first<kConfigBytes>() requires that many bytes to be there, so the length test above has to
    // come first.
    const EngineConfig config = DecodeEngineConfig(bytes.first<kConfigBytes>());
    if (config.textExitEffect >= kTextEffectCount) {
        return "text exit effect " + std::to_string(config.textExitEffect) + " is outside 0-3";
    }
    if (config.entryEffect >= kPictureEffectCount) {
        return "entry effect " + std::to_string(config.entryEffect) + " is outside 0-10";
    }
    if (config.exitEffect >= kPictureEffectCount) {
        return "exit effect " + std::to_string(config.exitEffect) + " is outside 0-10";
    }
    for (std::size_t font = 0; font < kFontCount; ++font) {
        const FontEntry& entry = config.fontTable[font];
        if (entry.height > kMaxGlyphHeight) {
            return "font " + std::to_string(font) + " has height " + std::to_string(entry.height) + ", above 16";
        }
        // Only the low byte selects, so 0x0100 counts as 0 too. Built-in glyphs are stored for
        // fonts 3 to 7 alone, so a lower font has none to use.
        if ((entry.selector & 0xFF) == 0 && font < kFirstBuiltinFont) {
            return "font " + std::to_string(font) + " has selector 0, but only fonts 3-7 can be built-in fonts";
        }
    }
    return {};
}

std::string ScriptFault(std::span<const std::uint8_t> bytes) {
    const ScriptReading reading = ReadScript(bytes);
    // 7,000 - 5 - 1 = 6,994: a marker starting there has its "]" at byte 6,998 and leaves byte
    // 6,999 after it.
    const std::size_t lastStart = kScriptBytes - kEndMarker.size() - 1;  // "]" before the last byte
    if (reading.endMarker && *reading.endMarker <= lastStart) return {};
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t written = text.find(kEndMarker);
    // Explains a marker that is visible in the text but was not read as one. In "[[END]" the first
    // two brackets are read as a pair, so "END]" is plain text, although the search finds "[END]"
    // at byte 1.
    if (written != std::string_view::npos && written <= lastStart && written != reading.endMarker) {
        return "the \"[END]\" at byte " + Grouped(written) +
            " is not read as the end marker (its \"[\" is taken by what stands before it)";
    }
    return "has no \"[END]\" before its last byte";
}

std::string TuneFault(std::span<const std::uint8_t> bytes) {
    // Bytes past the end of the file read as 0, so a file too short to hold the count is reported
    // as having no events.
    const auto byteAt = [&bytes](std::size_t at) -> unsigned { return at < bytes.size() ? bytes[at] : 0u; };
    const unsigned count = byteAt(kTuneCountAt) | (byteAt(kTuneCountAt + 1) << 8);
    if (count == 0) return "has no events (event count 0)";
    if (count > kMaxTuneEvents) return "event count " + Grouped(count) + " is above 2,491";
    // The count is at most 2,491 here, so this is at most 10,000. Once the file is known to be
    // that long, the loop can read four bytes of each event without further tests.
    const std::size_t needed = kTuneHeaderBytes + kTuneEventBytes * count;
    if (needed > bytes.size()) {
        return "its " + Grouped(count) + " events need " + Grouped(needed) + " bytes, the file has " +
            Grouped(bytes.size());
    }
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* event = &bytes[kTuneHeaderBytes + kTuneEventBytes * i];
        // The second byte holds two numbers: 0x4A is note 4 with articulation 10.
        const unsigned note = event[1] >> 4, articulation = event[1] & 15u;
        const unsigned duration = event[2] | (unsigned{event[3]} << 8);
        // For notes 0 and 13 to 15 the octave and articulation are not judged, but the duration
        // is, whatever the note. Duration bytes 00h, 30h make 12,288 and are refused.
        const bool tone = note >= 1 && note <= 12;
        const std::string which = "event " + std::to_string(i);
        if (tone && event[0] >= kOctaveCount) return which + " has octave " + std::to_string(event[0]) + ", above 8";
        if (tone && articulation >= kArticulationCount) {
            return which + " has articulation " + std::to_string(articulation) + ", above 10";
        }
        if (duration > kMaxDuration) {
            return which + " has duration " + Grouped(duration) + ", longer than 255 ticks (12,287 at most)";
        }
    }
    return {};
}

std::string PaletteFault(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kPaletteBytes) return "is " + Grouped(bytes.size()) + " bytes, a palette is exactly 768";
    static constexpr const char* kComponents[3] = {"red", "green", "blue"};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Three bytes make an entry, so byte 500 is entry 166 (500 / 3), component 2, blue.
        if (bytes[i] > 63) {
            return "entry " + std::to_string(i / 3) + " has " + kComponents[i % 3] + " " + std::to_string(bytes[i]) +
                ", above 63";
        }
    }
    return {};
}

// ---- the script as the interpreter reads it ----

// Bytes in reading order; past the stored bytes the block holds zeros, past
// the block there is nothing to read.
class ScriptCursor {
public:
    explicit ScriptCursor(std::span<const std::uint8_t> script) : script_(script) {}
    // The end is that of the 7,000-byte block, not of the stored bytes: a shorter script is read
    // on through zeros.
    bool atBlockEnd() const { return next_ >= kScriptBytes; }
    std::size_t position() const { return next_; }
    // Moves on even past the block, so callers ask atBlockEnd() first wherever running out
    // matters.
    std::uint8_t next() {
        const std::uint8_t c = next_ < script_.size() ? script_[next_] : 0;
        ++next_;
        return c;
    }
    // Steps back over the character just read. It needs a next() before it, since the position
    // would otherwise drop below 0.
    void unread() { --next_; }

private:
    std::span<const std::uint8_t> script_;
    std::size_t next_ = 0;
};

// The same numbers as kLevelCounts in colour_patterns.cpp; the two tables must agree, or T g would
// be checked for a wrong number of colours.
constexpr std::array<std::uint8_t, 9> kLevelCount{32, 32, 8, 8, 38, 38, 38, 38, 18};

struct SubCommand {
    char letter;
    int arguments;  // T g: 1, then the pattern's level count
};

// A letter's place in `subLetters` is its index in `subs`, so both must keep the same order: "m"
// stands at 11 for T, and subs[11] gives its 8 arguments. The array has 13 places because T, the
// longest list, needs them.
struct Command {
    char letter;
    std::string_view subLetters;  // empty for M, which has none
    std::array<SubCommand, 13> subs;
};

constexpr std::array<Command, 5> kCommands{{
    {'C', "csdfl", {{{'c', 5}, {'s', 2}, {'d', 2}, {'f', 2}, {'l', 2}}}},
    {'M', "", {}},
    {'P', "cr", {{{'c', 4}, {'r', 2}}}},
    {'T',
     "fdscigwlrtbmv",
     {{{'f', 1},
       {'d', 1},
       {'s', 1},
       {'c', 1},
       {'i', 2},
       {'g', 1},
       {'w', 1},
       {'l', 1},
       {'r', 1},
       {'t', 1},
       {'b', 1},
       {'m', 8},
       {'v', 1}}}},
    {'S', "bw", {{{'b', 1}, {'w', 1}}}},
}};

// `first` is kept apart because a "]" or "," there shows that the argument was empty, which
// `value` cannot tell from a written 0.
struct Argument {
    std::uint16_t value = 0;
    std::size_t characters = 0;  // without its terminator
    std::uint8_t first = 0;
    std::size_t offset = 0;  // of its first character
    std::string text;        // as read, without its terminator
};

// One argument as the interpreter reads it. False when reading ran past the block.
bool ReadArgument(ScriptCursor& cursor, Argument& argument) {
    argument.offset = cursor.position();
    // The first character is taken without asking whether it ends the argument. In "[Tf ]Hi," the
    // argument is therefore "]Hi", and ArgumentFault recognises the early "]" by `first`.
    std::string stored(1, static_cast<char>(cursor.next()));
    while (true) {
        // Cut off here, the argument keeps its text and length for the message, but `value` stays
        // 0.
        if (cursor.atBlockEnd()) {
            argument.first = static_cast<std::uint8_t>(stored.front());
            argument.characters = stored.size();
            argument.text = stored;
            return false;
        }
        const auto c = static_cast<char>(cursor.next());
        stored += c;
        if (c == ',' || c == ']') break;
    }
    // The "]" is put back for the next reader: ReadCommand finds it as the closing bracket, or,
    // when arguments are missing, the next argument begins with it.
    if (stored.back() == ']') cursor.unread();
    argument.first = static_cast<std::uint8_t>(stored.front());
    argument.characters = stored.size() - 1;
    argument.text = stored.substr(0, argument.characters);
    argument.value = 0;
    // The value is that of the leading digits: "12x" gives 12 and " 5" gives 0. It wraps at 16
    // bits, so "70000" gives 4,464, but ArgumentFault reports anything longer than four characters
    // before RangeFindings could use such a value.
    for (char c : stored) {
        if (c < '0' || c > '9') break;
        argument.value = static_cast<std::uint16_t>(argument.value * 10 + (c - '0'));
    }
    return true;
}

std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// The strip's limits as the commands read so far leave them. Commands that
// follow each other run before the next frame, so a pair is judged when the
// next character is drawn: where the last of them stands.
struct TextLimits {
    unsigned left = 0, right = 319, top = 0, bottom = 165;
    // Where the last command that touched the pair stands, and the words its message begins with.
    struct Change {
        std::size_t offset = 0;
        std::string prefix;
    };
    // `clip` is set by T l and T r, `strip` by T t and T b. Empty means that the pair has not
    // changed since it was last judged.
    std::optional<Change> clip, strip;
};

// Equal columns already leave no room for text, so `clip` is tested with >=, while equal rows are
// accepted for `strip`. In "[Tl 320][Tr 400]A" nothing is reported: the left limit passes the
// default 319 for a moment, but the pair is judged only at the "A".
void JudgeLimits(TextLimits& limits, ScriptReading& reading) {
    if (limits.clip && limits.left >= limits.right) {
        reading.findings.push_back({limits.clip->offset,
                                    limits.clip->prefix + "the first column with text (T l " +
                                        std::to_string(limits.left) + ") is at or past the first without (T r " +
                                        std::to_string(limits.right) + "): no text is drawn",
                                    Severity::kWarning});
    }
    if (limits.strip && limits.top > limits.bottom) {
        reading.findings.push_back({limits.strip->offset,
                                    limits.strip->prefix + "the upper limit (T t " + std::to_string(limits.top) +
                                        ") lies below the lower (T b " + std::to_string(limits.bottom) +
                                        "): a moving strip turns back every frame and jitters on one row",
                                    Severity::kWarning});
    }
    // Each change is judged once; without this, the same finding would come again with every
    // character drawn. The limits themselves stay in force.
    limits.clip.reset();
    limits.strip.reset();
}

using Report = std::function<void(std::size_t offset, Severity severity, const std::string& message)>;

// The names of the arguments of the commands whose values the engine keeps in
// a byte (taken modulo 256); empty names are not bytes.
std::vector<std::string_view> ByteArguments(const std::string& name) {
    // The names stand in argument order. The slot of the C commands is left empty because
    // RangeFindings tests it whole against 0 to 15, not as a byte.
    if (name == "Cc") return {"", "first colour", "last colour", "mode", "delay"};
    if (name == "Cs") return {"", "delay"};
    if (name == "Cd") return {"", "mode"};
    if (name == "Cf") return {"", "first colour"};
    if (name == "Cl") return {"", "last colour"};
    if (name == "Pc") return {};  // entry and components: below
    if (name == "Pr") return {"first entry", ""};
    if (name == "Tf") return {"font"};
    if (name == "Td") return {"value"};
    if (name == "Tc") return {"colour"};
    if (name == "Tw") return {"mode"};
    if (name == "Ti") return {"", "first colour"};
    if (name == "Tg") return {""};  // colours: below
    return {};
}

// For 300 the message gives 44, the low byte.
std::string Modulo(std::string_view what, unsigned value) {
    return std::string(what) + " " + std::to_string(value) + " is above 255: the engine takes it as " +
        std::to_string(value & 0xFF) + " (" + std::to_string(value) + " mod 256)";
}

// Values the engine takes modulo or out of range, and values worth a note,
// for a command read whole.
void RangeFindings(const std::string& name, const std::string& prefix, const std::vector<Argument>& args,
                   TextLimits& limits, const Report& report) {
    // RangeFindings is called only when every argument has been read without a fault, so it may
    // index `args` up to the number the command takes.
    const auto warn = [&](const Argument& a, const std::string& message) {
        report(a.offset, Severity::kWarning, prefix + message);
    };
    const auto low = [&args](std::size_t i) { return static_cast<unsigned>(args[i].value & 0xFF); };
    const std::vector<std::string_view> bytes = ByteArguments(name);
    for (std::size_t i = 0; i < args.size(); ++i) {
        // T g has a varying number of arguments; those after the pattern are not in the list and
        // are all named "colour" here.
        const std::string_view what = i < bytes.size() ? bytes[i] : (name == "Tg" ? "colour" : "");
        if (!what.empty() && args[i].value > 255) warn(args[i], Modulo(what, args[i].value));
    }
    const char command = name[0];
    const char sub = name.size() > 1 ? name[1] : 0;
    if (command == 'C' && args[0].value > 15) {
        warn(args[0], "slot " + std::to_string(args[0].value) + " is outside 0-15: the command changes nothing");
    }
    // The mode is argument 3, and mode 2 turns the slot off, so its range does not matter then.
    // The colours are compared as bytes, after the wrap reported above.
    if (name == "Cc" && args[0].value <= 15 && low(3) != 2) {
        // From 250 to 5 there are 256 - 250 + 5 + 1 = 12 entries: 250 to 255 and 0 to 5.
        if (low(1) > low(2)) {
            report(args[1].offset, Severity::kNote,
                   prefix + "first colour " + std::to_string(low(1)) + " lies above last colour " +
                       std::to_string(low(2)) + ": the range wraps past entry 255 to entry 0 (" +
                       std::to_string(256 - low(1) + low(2) + 1) + " entries)");
        } else if (low(1) == low(2)) {
            report(args[1].offset, Severity::kNote,
                   prefix + "first and last colour are both " + std::to_string(low(1)) +
                       ": the rotation walks all 256 entries");
        }
    }
    if (name == "Pc") {
        static constexpr const char* kComponents[3] = {"red", "green", "blue"};
        if (args[0].value > 255) {
            warn(args[0],
                 "entry " + std::to_string(args[0].value) + " is outside 0-255: the engine sets entry " +
                     std::to_string(low(0)) + " (" + std::to_string(args[0].value) + " mod 256)");
        }
        for (std::size_t c = 1; c < 4; ++c) {
            // The component names start at argument 1, hence c - 1. A value of 100 is kept as 36.
            // Masking the whole number gives the same as masking its low byte, because 256 is a
            // multiple of 64.
            if (args[c].value > 63) {
                warn(args[c],
                     std::string(kComponents[c - 1]) + " " + std::to_string(args[c].value) +
                         " is above 63: the DAC keeps " + std::to_string(args[c].value & 63) + " (" +
                         std::to_string(args[c].value) + " mod 64)");
            }
        }
    }
    if (name == "Pr") {
        if (args[1].value == 0) warn(args[1], "count 0: the command loads no entry");
        // From entry 250, a count of 6 just reaches entry 255 and passes; a count of 10 would go
        // on to 259 and is reported.
        if (low(0) + args[1].value > 256) {
            warn(args[1],
                 "entries " + std::to_string(low(0)) + " to " + std::to_string(low(0) + args[1].value - 1) +
                     " pass entry 255: the engine stops at entry 255");
        }
    }
    // This judges the byte, so 264 gives two warnings: it is taken as 8, and font 8 reads table
    // entry 0.
    if (name == "Tf" && low(0) > 7) {
        warn(args[0],
             "font " + std::to_string(low(0)) + " is outside 0-7: the engine reads font table entry " +
                 std::to_string(low(0) % 8) + " (" + std::to_string(low(0)) + " mod 8)");
    }
    // The pattern is compared whole, not as a byte: 256 is outside the range and does not become
    // pattern 0.
    if ((name == "Ti" || name == "Tg") && args[0].value >= kLevelCount.size()) {
        warn(args[0], "pattern " + std::to_string(args[0].value) + " is outside 0-8: nothing changes");
    }
    if (name == "Ti" && args[0].value < kLevelCount.size() && low(1) + kLevelCount[args[0].value] > 256) {
        warn(args[1],
             "pattern " + std::to_string(args[0].value) + " takes colours " + std::to_string(low(1)) + " to " +
                 std::to_string(low(1) + kLevelCount[args[0].value]) +
                 ", past entry 255: the engine wraps them to entry 0 on");
    }
    if (name == "Ts" && args[0].value > 3) {
        warn(args[0],
             "speed " + std::to_string(args[0].value) + " is outside 0-3: the engine scrolls 8 pixels a frame");
    }
    if (command == 'T' && (sub == 'l' || sub == 'r')) {
        (sub == 'l' ? limits.left : limits.right) = args[0].value;
        // The pair is only noted here, since the matching command may follow. A later T l or T r
        // replaces the note, so the finding points at the last one.
        limits.clip = TextLimits::Change{args[0].offset, prefix};
    }
    if (command == 'T' && (sub == 't' || sub == 'b')) {
        (sub == 't' ? limits.top : limits.bottom) = args[0].value;
        limits.strip = TextLimits::Change{args[0].offset, prefix};
    }
    // 256 has low byte 0 and pauses the tune. 258 has low byte 2, yet is reported as playing on
    // without the restart.
    if (name == "M" && args[0].value > 2) {
        warn(args[0],
             low(0) == 0 ? "value " + std::to_string(args[0].value) +
                     " is beyond 0-2 and taken as 0 (mod 256): the tune pauses like M 0"
                         : "value " + std::to_string(args[0].value) +
                     " is beyond 0-2: the tune plays on like M 1, without a restart");
    }
}

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// An argument that swallowed text: longer than the engine keeps and holding
// a blank or another "[".
bool SwallowsText(const Argument& a) { return a.characters > 4 && a.text.find_first_of(" [") != std::string::npos; }

// What is wrong with argument i (from 0) of a command that takes count of
// them, or empty; sets `severity`. separator: the character after the
// sub-command letter (after M for M).
std::string ArgumentFault(const Argument& argument, int i, int count, const std::string& name,
                          const std::string& prefix, std::uint8_t separator, Severity& severity) {
    severity = Severity::kDrawn;
    // Tested before the general cases, which would hide the cause. In "[Tf3]" the character after
    // the sub-command letter is always the separator, so the "3" is gone and the argument begins
    // at "]".
    if ((argument.first == ']' || argument.first == ',') && i == 0 && IsDigit(separator)) {
        const std::string digit(1, static_cast<char>(separator));
        const std::string taken = "\"" + digit + "\" after " + name + " is taken as the separator, so ";
        if (argument.first == ',') {
            return prefix + taken + "argument 1 is empty (write \"[" + name + " " + digit + ",...]\")";
        }
        return prefix + taken +
            "the argument begins at the \"]\" and the text after it is read as arguments (write \"[" + name + " " +
            digit + "]\")";
    }
    // The argument before this one ended at the "]" and put it back, so `i` is the number of
    // arguments the bracket really held.
    if (argument.first == ']') {
        if (name == "Tg") {
            return prefix + "pattern needs " + Plural(count - 1, "colour") + ", the bracket closes after " +
                Plural(i - 1, "colour") + "; the text after it is read as colours";
        }
        return prefix + "takes " + Plural(count, "argument") + ", the bracket closes after " + std::to_string(i) +
            "; the text after it is read as arguments";
    }
    if (argument.first == ',') return prefix + "argument " + std::to_string(i + 1) + " is empty";
    if (SwallowsText(argument)) {
        severity = Severity::kUnclosed;
        // Shows where the bracket should have closed: for "3 Hello" it quotes the "3" and counts 7
        // characters. At least one character is quoted, even when the text does not begin with a
        // digit.
        const std::size_t digits = argument.text.find_first_not_of("0123456789");
        return prefix + "unclosed bracket: no \"]\" after \"" +
            argument.text.substr(0, std::max<std::size_t>(digits, 1)) + "\"; the " +
            std::to_string(argument.characters) + " characters up to the next \",\" or \"]\" are read as argument " +
            std::to_string(i + 1) + " and none of them is drawn";
    }
    if (argument.characters > 4) {
        return prefix + "argument " + std::to_string(i + 1) + " has " + std::to_string(argument.characters) +
            " characters, more than 4";
    }
    return {};
}

// Reads one command after its letter and reports what is wrong with it.
void ReadCommand(ScriptCursor& cursor, const Command& command, std::size_t start, TextLimits& limits,
                 ScriptReading& reading) {
    const Report report = [&](std::size_t offset, Severity severity, const std::string& message) {
        reading.findings.push_back({offset, message, severity});
    };
    const std::uint8_t sub = cursor.next();
    std::string name(1, command.letter);
    int count = 1;
    // M has no sub-command letter, so the character just read is already its separator. For the
    // others it is replaced below by the one after the letter.
    std::uint8_t separator = sub;
    if (!command.subLetters.empty()) {
        const std::size_t at = command.subLetters.find(static_cast<char>(sub));
        // Only the wrong letter has been consumed, so ReadScript goes on right behind it and
        // treats the rest of the bracket as text.
        if (at == std::string_view::npos) {
            std::string known;
            for (char letter : command.subLetters) known += (known.empty() ? "" : " ") + std::string(1, letter);
            report(start, Severity::kDrawn,
                   std::string(1, command.letter) + " has no sub-command " + Quoted(sub) + " (it takes " + known +
                       "); the rest of the bracket is drawn");
            return;
        }
        if (cursor.atBlockEnd()) {
            report(start, Severity::kUnclosed, "unclosed bracket: runs past the end of the script block");
            return;
        }
        separator = cursor.next();
        name += static_cast<char>(sub);
        count = command.subs[at].arguments;
    }
    const std::string prefix = name.substr(0, 1) + (name.size() > 1 ? " " + name.substr(1) : "") + ": ";
    std::string fault;
    Severity severity = Severity::kDrawn;
    // Reports a command that the end of the block cuts off. A fault found earlier is kept, because
    // it names the cause more closely.
    const auto cutOff = [&] {
        if (fault.empty()) {
            fault = prefix +
                "unclosed bracket: no \"]\" before the end of the script block, so the rest of the "
                "script is read as its arguments";
            severity = Severity::kUnclosed;
        }
        report(start, severity, fault);
    };
    std::vector<Argument> args;
    for (int i = 0; i < count; ++i) {
        if (cursor.atBlockEnd()) return cutOff();
        Argument argument;
        if (!ReadArgument(cursor, argument)) {
            // An argument that swallowed text on its way to the end gets the closer message, with
            // the place where the "]" is missing.
            if (fault.empty() && SwallowsText(argument)) {
                fault = ArgumentFault(argument, i, count, name, prefix, separator, severity);
            }
            return cutOff();
        }
        args.push_back(argument);
        // Only the pattern tells how many colours follow: pattern 2 makes it 1 + 8 = 9 arguments.
        // An unknown pattern adds none.
        if (name == "Tg" && i == 0 && argument.value < kLevelCount.size()) count += kLevelCount[argument.value];
        // Only the first fault is kept, but the remaining arguments are still read, so that the
        // cursor ends where the interpreter's would and the commands after this one are read from
        // the right place.
        if (!fault.empty()) continue;
        fault = ArgumentFault(argument, i, count, name, prefix, separator, severity);
    }
    if (cursor.atBlockEnd()) return cutOff();
    // One character is consumed here whether or not it is the "]"; a wrong one is therefore lost
    // from the text.
    const std::uint8_t closing = cursor.next();
    if (fault.empty() && closing != ']') {
        fault = prefix + "takes " + Plural(count, "argument") + ", no \"]\" after the last; " + Quoted(closing) +
            " is dropped and the rest drawn";
    }
    if (!fault.empty()) {
        if (name == "Tg" && args[0].value < kLevelCount.size()) {
            const std::string needs =
                "pattern " + std::to_string(args[0].value) + " needs " + Plural(kLevelCount[args[0].value], "colour");
            // ArgumentFault does not know the pattern's number. Its phrase up to the comma is
            // replaced by, say, "pattern 2 needs 8 colours"; a message without that phrase gets
            // the words put in front.
            const std::size_t at = fault.find("pattern needs ");
            if (at != std::string::npos) {
                fault.replace(at, fault.find(',', at) - at, needs);
            } else {
                fault = prefix + needs + "; " + fault.substr(prefix.size());
            }
        }
        report(start, severity, fault);
        return;
    }
    // "[Tf35]" reads well but means font 5, as the "3" is the separator. The command does run, so
    // this is a warning and the value 5 still goes through the range checks.
    if (IsDigit(separator)) {
        const std::string digit(1, static_cast<char>(separator));
        report(start, Severity::kWarning,
               prefix + "\"" + digit + "\" after " + name + " is taken as the separator, so argument 1 is \"" +
                   args[0].text + "\" (write \"[" + name + " " + digit + args[0].text + "]\" for " + digit +
                   args[0].text + ")");
    }
    RangeFindings(name, prefix, args, limits, report);
}

}  // namespace

std::string_view BlockFileName(Block block) {
    switch (block) {
        case Block::kConfig:
            return "config.bin";
        case Block::kScript:
            return "script.bin";
        case Block::kTune:
            return "tune.bin";
        case Block::kFonts:
            return "fonts.bin";
        case Block::kPalette:
            return "palette.bin";
        case Block::kPicture:
            return "picture.bin";
    }
    return {};
}

// An upper limit only: configuration, palette and picture must have exactly this size, which their
// own checks demand, while script, tune and fonts may be shorter.
std::size_t BlockMaxBytes(Block block) {
    switch (block) {
        case Block::kConfig:
            return kConfigBytes;
        case Block::kScript:
            return kScriptBytes;
        case Block::kTune:
            return kTuneBytes;
        case Block::kFonts:
            return kBuiltinFontsBytes;
        case Block::kPalette:
            return kPaletteBytes;
        case Block::kPicture:
            return kPictureBytes;
    }
    return 0;
}

std::string BlockFault(Block block, std::span<const std::uint8_t> bytes) {
    // Tested first for every kind, so the checks below never see more bytes than the block holds.
    if (bytes.size() > BlockMaxBytes(block)) {
        return "is " + Grouped(bytes.size()) + " bytes, longer than the " + Grouped(BlockMaxBytes(block)) +
            "-byte block";
    }
    switch (block) {
        case Block::kConfig:
            return ConfigFault(bytes);
        case Block::kScript:
            return ScriptFault(bytes);
        case Block::kTune:
            return TuneFault(bytes);
        // Any byte is a valid row of eight pixels, so only the length can be wrong.
        case Block::kFonts:
            return {};
        case Block::kPalette:
            return PaletteFault(bytes);
        case Block::kPicture:
            if (bytes.size() != kPictureBytes) {
                return "is " + Grouped(bytes.size()) + " bytes, a picture is exactly 64,000";
            }
            return {};
    }
    return {};
}

// Every pass consumes at least one byte and the cursor's end is fixed, so the loop ends for any
// input. The findings come in the order they are made, which need not be that of their offsets: a
// limits finding waits for the next drawn character and may follow one for a later command.
ScriptReading ReadScript(std::span<const std::uint8_t> script) {
    ScriptReading reading;
    ScriptCursor cursor(script);
    TextLimits limits;
    const auto cutOff = [&reading](std::size_t start) {
        reading.findings.push_back(
            {start, "unclosed bracket: runs past the end of the script block", Severity::kUnclosed});
    };
    while (!cursor.atBlockEnd()) {
        const std::size_t start = cursor.position();
        // An ordinary character is drawn, and with it the limits set so far take effect.
        if (cursor.next() != '[') {
            JudgeLimits(limits, reading);
            continue;
        }
        if (cursor.atBlockEnd()) return cutOff(start), reading;
        const std::uint8_t letter = cursor.next();
        // "[[" is consumed as a pair and counts as one drawn character, so the second bracket
        // cannot open a command.
        if (letter == '[') {
            JudgeLimits(limits, reading);
            continue;
        }
        if (letter == 'E') {
            bool ended = true;
            // Compares with "ND]", the part after "[E". The first character that differs is
            // consumed as text, even a "[": in "[E[END]" the marker is not recognised.
            for (char expected : kEndMarker.substr(2)) {
                if (cursor.atBlockEnd()) return cutOff(start), reading;
                const std::uint8_t c = cursor.next();
                if (c != expected) {
                    reading.findings.push_back({start, "\"[E\" that is not \"[END]\": " + Quoted(c) + " is drawn"});
                    ended = false;
                    break;
                }
            }
            if (ended) {
                JudgeLimits(limits, reading);
                // The marker's "[" is recorded, and nothing after it is read, so bytes behind the
                // marker give no findings.
                reading.endMarker = start;
                return reading;
            }
            continue;
        }
        const auto command =
            std::find_if(kCommands.begin(), kCommands.end(), [letter](const Command& c) { return c.letter == letter; });
        if (command == kCommands.end()) {
            reading.findings.push_back({start,
                                        Quoted(letter) +
                                            " is no command letter (C M P S T); the \"[\" is dropped and " +
                                            Quoted(letter) + " drawn"});
            continue;
        }
        if (cursor.atBlockEnd()) return cutOff(start), reading;
        ReadCommand(cursor, *command, start, limits, reading);
    }
    return reading;
}

std::string_view SeverityName(Severity severity) {
    switch (severity) {
        // Both kinds are errors to the reader; the difference only tells whether a bracket was
        // left open.
        case Severity::kDrawn:
        case Severity::kUnclosed:
            return "error";
        case Severity::kWarning:
            return "warning";
        case Severity::kNote:
            return "note";
    }
    return {};
}

// Returns findings of every severity, warnings and notes included, and drops the position of the
// end marker.
std::vector<ScriptFinding> FindDrawnCommands(std::span<const std::uint8_t> script) {
    return ReadScript(script).findings;
}

}  // namespace scroller
