/*
 * Decides whether the stored bytes of one content block are acceptable and phrases the reason when
 * they are not; an empty string means accepted. BlockFault compares the length with the block's
 * size first, then hands the bytes to the check for that block, which stops at its first fault.
 * For scripts, ReadScript walks the bytes with a ScriptCursor, passes each known command letter to
 * ReadCommand and collects findings along with the end marker's offset. ScriptFault refuses a
 * script over that marker alone, so findings by themselves do not cause a refusal.
 */
#include "scroller/content_check.h"

#include <algorithm>
#include <string_view>

#include "scroller/content.h"

namespace scroller {
namespace {

constexpr std::size_t kTuneHeaderBytes = 36;
constexpr std::size_t kTuneEventBytes = 4;
constexpr std::size_t kTuneCountAt = 20;
// The division leaves no byte over: (10,000 - 36) / 4 = 2,491. TuneFault's messages repeat this
// limit and the duration limit as literals, so a change here has to be made there too.
constexpr std::size_t kMaxTuneEvents = (kTuneBytes - kTuneHeaderBytes) / kTuneEventBytes;  // 2,491
constexpr unsigned kMaxDuration = 256 * 48 - 1;  // 255 ticks and the 1/48 remainder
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
        // A comma goes in when the digits still to come form whole groups of three: in 12288 that
        // is at i = 2, with 3 left. Without the i > 0 test, 768 would become ",768".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Bytes outside printable ASCII are written as two hex digits, so 0x1B gives "\x1B" and the zero
// fill of a short script gives "\x00".
std::string Quoted(std::uint8_t c) {
    if (c >= 0x20 && c < 0x7F) return std::string("\"") + static_cast<char>(c) + "\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("\"\\x") + kHex[c >> 4] + kHex[c & 15] + "\"";
}

std::string ConfigFault(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kConfigBytes) {
        return "is " + Grouped(bytes.size()) + " bytes, a configuration is exactly " + Grouped(kConfigBytes);
    }
    // first<kConfigBytes>() requires at least that many bytes, so the length test has to come
    // before it.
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
        // Only the low byte of the selector counts, so 0x0100 is treated as 0 here.
        if ((entry.selector & 0xFF) == 0 && font < kFirstBuiltinFont) {
            return "font " + std::to_string(font) + " has selector 0, but only fonts 3-7 can be built-in fonts";
        }
    }
    return {};
}

std::string ScriptFault(std::span<const std::uint8_t> bytes) {
    const ScriptReading reading = ReadScript(bytes);
    // 7,000 - 5 - 1 = 6,994, which puts the "]" at byte 6,998. The limit is taken from the block,
    // not from the file, so a short file may end directly with its marker.
    const std::size_t lastStart = kScriptBytes - kEndMarker.size() - 1;  // "]" before the last byte
    if (reading.endMarker && *reading.endMarker <= lastStart) return {};
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The plain search only chooses the message. In "[[END]" it finds the text at byte 1 although
    // the reader did not take it as a marker, and that offset tells the author more than a bare
    // "has no".
    const std::size_t written = text.find(kEndMarker);
    if (written != std::string_view::npos && written <= lastStart && written != reading.endMarker) {
        return "the \"[END]\" at byte " + Grouped(written) +
               " is not read as the end marker (its \"[\" is taken by what stands before it)";
    }
    return "has no \"[END]\" before its last byte";
}

std::string TuneFault(std::span<const std::uint8_t> bytes) {
    // Reads zeros past the end, so a file that stops inside the header yields a count instead of
    // an access out of range; an empty file has count 0.
    const auto byteAt = [&bytes](std::size_t at) -> unsigned { return at < bytes.size() ? bytes[at] : 0u; };
    const unsigned count = byteAt(kTuneCountAt) | (byteAt(kTuneCountAt + 1) << 8);
    if (count == 0) return "has no events (event count 0)";
    if (count > kMaxTuneEvents) return "event count " + Grouped(count) + " is above 2,491";
    const std::size_t needed = kTuneHeaderBytes + kTuneEventBytes * count;
    // The loop below indexes the bytes directly and relies on this test. Three events need 36 + 4
    // * 3 = 48 bytes; bytes beyond the last event are not looked at.
    if (needed > bytes.size()) {
        return "its " + Grouped(count) + " events need " + Grouped(needed) + " bytes, the file has " +
               Grouped(bytes.size());
    }
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* event = &bytes[kTuneHeaderBytes + kTuneEventBytes * i];
        // The second byte of an event packs two values: 0xAB is note 10 with articulation 11. The
        // duration follows with its low byte first.
        const unsigned note = event[1] >> 4, articulation = event[1] & 15u;
        const unsigned duration = event[2] | (unsigned{event[3]} << 8);
        // Notes 0 and 13-15 are not tones, so their octave and articulation may hold anything. The
        // duration is checked for every event.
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
    // Components lie in threes, so byte 53 is entry 53 / 3 = 17, component 53 % 3 = 2, blue.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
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
    // Keeps a view and no copy, so the script bytes must outlive the cursor.
    explicit ScriptCursor(std::span<const std::uint8_t> script) : script_(script) {}
    // Measured against the block and not the stored length: a 5-byte script still has 6,995 zero
    // bytes to read before this turns true.
    bool atBlockEnd() const { return next_ >= kScriptBytes; }
    std::size_t position() const { return next_; }
    // Advances even past the block, where it yields 0, so callers ask atBlockEnd() first to notice
    // a command that is cut off.
    std::uint8_t next() {
        const std::uint8_t c = next_ < script_.size() ? script_[next_] : 0;
        ++next_;
        return c;
    }
    // Valid only after a next(); at position 0 the unsigned offset would wrap around.
    void unread() { --next_; }

private:
    std::span<const std::uint8_t> script_;
    std::size_t next_ = 0;
};

// Indexed by pattern number: how many further arguments T g reads after the pattern. Its length
// also sets the pattern range that RangeFault accepts.
constexpr std::array<std::uint8_t, 9> kLevelCount{32, 32, 8, 8, 38, 38, 38, 38, 18};

struct SubCommand {
    char letter;
    int arguments;  // T g: 1, then the pattern's level count
};

struct Command {
    char letter;
    std::string_view subLetters;  // empty for M, which has none
    std::array<SubCommand, 13> subs;
};

// ReadCommand finds a sub-command's position in subLetters and uses it as the index into subs, so
// both must keep the same order. The 13 places in subs are the number T needs; a longer list means
// a larger array.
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

struct Argument {
    std::uint16_t value = 0;
    std::size_t characters = 0;  // without its terminator
    std::uint8_t first = 0;
};

// One argument as the interpreter reads it. False when reading ran past the block.
bool ReadArgument(ScriptCursor& cursor, Argument& argument) {
    // The first byte is taken without testing it for "," or "]", so an argument is at least one
    // byte plus a terminator. An empty argument therefore swallows its own separator: in "0,,1,2"
    // the second argument is stored as ",1,".
    std::string stored(1, static_cast<char>(cursor.next()));
    while (true) {
        if (cursor.atBlockEnd()) return false;
        const auto c = static_cast<char>(cursor.next());
        stored += c;
        if (c == ',' || c == ']') break;
    }
    // A comma is consumed, but a "]" is given back so that ReadCommand can read it as the closing
    // bracket, or as the start of the next argument when there are too few.
    if (stored.back() == ']') cursor.unread();
    argument.first = static_cast<std::uint8_t>(stored.front());
    argument.characters = stored.size() - 1;
    argument.value = 0;
    // Digits count up to the first other character, so "12a" is 12 and "x" is 0. The value wraps
    // at 16 bits: 70000 becomes 4,464.
    for (char c : stored) {
        if (c < '0' || c > '9') break;
        argument.value = static_cast<std::uint16_t>(argument.value * 10 + (c - '0'));
    }
    return true;
}

std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// The ranges of the values the commands take, for a command read whole.
std::string RangeFault(char command, char sub, const std::vector<Argument>& args) {
    // Fonts, patterns and the first palette entry are judged by their low byte, so font 256 counts
    // as 0. Slots and speeds are compared whole.
    const auto low = [&args](std::size_t i) { return static_cast<unsigned>(args[i].value & 0xFF); };
    if (command == 'C' && args[0].value > 15) return "slot " + std::to_string(args[0].value) + " is outside 0-15";
    if (command == 'T' && sub == 'f' && low(0) > 7) return "font " + std::to_string(low(0)) + " is outside 0-7";
    if (command == 'T' && (sub == 'i' || sub == 'g') && low(0) >= kLevelCount.size()) {
        return "pattern " + std::to_string(low(0)) + " is outside 0-8";
    }
    if (command == 'T' && sub == 's' && args[0].value > 3) {
        return "speed " + std::to_string(args[0].value) + " is outside 0-3";
    }
    if (command == 'P' && sub == 'r') {
        // Needs its own test, because the sum below would let it through: 3 + 0 is not above 256.
        if (args[1].value == 0) return "count 0: at least one entry";
        // The sum is one past the last entry: 0 + 256 ends at 255 and passes, 250 + 7 ends at 256
        // and does not.
        if (low(0) + args[1].value > 256) {
            return "entries " + std::to_string(low(0)) + " to " + std::to_string(low(0) + args[1].value - 1) +
                   " pass entry 255";
        }
    }
    return {};
}

// What is wrong with argument i (from 0) of a command that takes count of
// them, or empty. separatorOfM: the character after an M.
std::string ArgumentFault(const Argument& argument, int i, int count, const std::string& prefix,
                          std::uint8_t separatorOfM) {
    // Must come before the general "]" case, which would otherwise claim "[M1]" with a less
    // helpful message. Other commands pass 0 as separatorOfM, which is no digit.
    if (argument.first == ']' && separatorOfM >= '0' && separatorOfM <= '9') {
        const std::string digit(1, static_cast<char>(separatorOfM));
        return "M: \"" + digit +
               "\" after M is taken as the separator, so the argument begins at the \"]\" (write \"[M " + digit +
               "]\")";
    }
    if (argument.first == ']') {
        return prefix + "takes " + Plural(count, "argument") + ", the bracket closes after " + std::to_string(i) +
               "; the text after it is read as arguments";
    }
    if (argument.first == ',') return prefix + "argument " + std::to_string(i + 1) + " is empty";
    if (argument.characters > 4) {
        return prefix + "argument " + std::to_string(i + 1) + " has " + std::to_string(argument.characters) +
               " characters, more than 4";
    }
    return {};
}

// Reads one command after its letter; returns false when it runs past the block.
bool ReadCommand(ScriptCursor& cursor, const Command& command, std::size_t start, ScriptReading& reading) {
    // Reports at most one finding per command, at the offset of its "[". On a false return nothing
    // has been reported, even if a fault was already noted; the caller adds the cut-off finding
    // instead.
    const auto report = [&](const std::string& message) { reading.findings.push_back({start, message}); };
    // For M this byte is the separator, since M has no sub-commands; it is kept so that
    // ArgumentFault can recognise "[M1]".
    const std::uint8_t sub = cursor.next();
    std::string name(1, command.letter);
    int count = 1;
    if (!command.subLetters.empty()) {
        const std::size_t at = command.subLetters.find(static_cast<char>(sub));
        if (at == std::string_view::npos) {
            std::string known;
            for (char letter : command.subLetters) known += (known.empty() ? "" : " ") + std::string(1, letter);
            report(std::string(1, command.letter) + " has no sub-command " + Quoted(sub) + " (it takes " + known +
                   "); the rest of the bracket is drawn");
            // Only the letter and this byte have been consumed, so a "[" later in the bracket can
            // still start a command or the end marker.
            return true;
        }
        if (cursor.atBlockEnd()) return false;
        // Skipped whatever it is: "[Tf_2]" reads the same as "[Tf 2]".
        cursor.next();  // the separator
        name += static_cast<char>(sub);
        count = command.subs[at].arguments;
    }
    const std::string prefix = name.substr(0, 1) + (name.size() > 1 ? " " + name.substr(1) : "") + ": ";
    std::string fault;
    std::vector<Argument> args;
    for (int i = 0; i < count; ++i) {
        if (cursor.atBlockEnd()) return false;
        Argument argument;
        if (!ReadArgument(cursor, argument)) return false;
        args.push_back(argument);
        // The loop bound grows while the loop runs: pattern 2 turns the count from 1 into 1 + 8 =
        // 9. An unknown pattern leaves it at 1, and RangeFault reports it later.
        if (name == "Tg" && i == 0) {
            const unsigned pattern = argument.value & 0xFFu;
            if (pattern < kLevelCount.size()) count += kLevelCount[pattern];
        }
        // The first fault is kept, yet the remaining arguments are still read. Stopping early
        // would leave the cursor where the interpreter would not be, and every later finding would
        // be wrong.
        if (!fault.empty()) continue;
        fault = ArgumentFault(argument, i, count, prefix, name == "M" ? sub : 0);
    }
    if (cursor.atBlockEnd()) return false;
    // Consumed even when it is no "]". In "[Cs 1,2,3]" the second argument ends at its comma, so
    // the "3" lands here.
    const std::uint8_t closing = cursor.next();
    if (fault.empty() && closing != ']') {
        fault = prefix + "takes " + Plural(count, "argument") + ", no \"]\" after the last; " + Quoted(closing) +
                " is dropped and the rest drawn";
    }
    // Ranges are judged only for a command of sound form; after a misread the values belong to the
    // wrong text.
    if (fault.empty()) {
        const std::string range = RangeFault(command.letter, name.size() > 1 ? name[1] : 0, args);
        if (!range.empty()) fault = prefix + range;
    }
    if (!fault.empty()) report(fault);
    return true;
}

}  // namespace

std::string_view BlockFileName(Block block) {
    switch (block) {
        case Block::kConfig: return "config.bin";
        case Block::kScript: return "script.bin";
        case Block::kTune: return "tune.bin";
        case Block::kFonts: return "fonts.bin";
        case Block::kPalette: return "palette.bin";
        case Block::kPicture: return "picture.bin";
    }
    return {};
}

std::size_t BlockMaxBytes(Block block) {
    switch (block) {
        case Block::kConfig: return kConfigBytes;
        case Block::kScript: return kScriptBytes;
        case Block::kTune: return kTuneBytes;
        case Block::kFonts: return kBuiltinFontsBytes;
        case Block::kPalette: return kPaletteBytes;
        case Block::kPicture: return kPictureBytes;
    }
    // Reached only for a value outside the enumeration; BlockFault then refuses whatever is not
    // empty.
    return 0;
}

std::string BlockFault(Block block, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > BlockMaxBytes(block)) {
        return "is " + Grouped(bytes.size()) + " bytes, longer than the " + Grouped(BlockMaxBytes(block)) +
               "-byte block";
    }
    switch (block) {
        case Block::kConfig: return ConfigFault(bytes);
        case Block::kScript: return ScriptFault(bytes);
        case Block::kTune: return TuneFault(bytes);
        // Any content passes, and so does any length up to the block's size.
        case Block::kFonts: return {};
        case Block::kPalette: return PaletteFault(bytes);
        case Block::kPicture:
            if (bytes.size() != kPictureBytes) {
                return "is " + Grouped(bytes.size()) + " bytes, a picture is exactly 64,000";
            }
            return {};
    }
    return {};
}

ScriptReading ReadScript(std::span<const std::uint8_t> script) {
    ScriptReading reading;
    ScriptCursor cursor(script);
    const auto cutOff = [&reading](std::size_t start) {
        reading.findings.push_back({start, "runs past the end of the script block"});
    };
    while (!cursor.atBlockEnd()) {
        const std::size_t start = cursor.position();
        if (cursor.next() != '[') continue;
        // The comma operator records the finding first and then returns the reading.
        if (cursor.atBlockEnd()) return cutOff(start), reading;
        const std::uint8_t letter = cursor.next();
        // Both brackets are consumed as one literal "[", so the second cannot open a command or
        // the end marker.
        if (letter == '[') continue;
        if (letter == 'E') {
            bool ended = true;
            // "[E" has been read already, which leaves "ND]" to compare. The byte that fails to
            // match is consumed too, so in "[EN[END]" the "[" at byte 3 no longer starts a marker.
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
                reading.endMarker = start;
                return reading;
            }
            continue;
        }
        const auto command =
            std::find_if(kCommands.begin(), kCommands.end(), [letter](const Command& c) { return c.letter == letter; });
        if (command == kCommands.end()) {
            reading.findings.push_back({start, Quoted(letter) +
                                                   " is no command letter (C M P S T); the \"[\" is dropped and " +
                                                   Quoted(letter) + " drawn"});
            continue;
        }
        // ReadCommand takes its first byte without asking for the block's end, hence the test
        // before the call.
        if (cursor.atBlockEnd() || !ReadCommand(cursor, *command, start, reading)) return cutOff(start), reading;
    }
    return reading;
}

std::vector<ScriptFinding> FindDrawnCommands(std::span<const std::uint8_t> script) {
    return ReadScript(script).findings;
}

}  // namespace scroller
