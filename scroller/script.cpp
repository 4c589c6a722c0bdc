/*
 * Reads the script one byte at a time and runs its bracket commands on the engine's state and
 * machine until a character to draw turns up. NextGlyphChar and SeekScript both go through
 * InterpretScriptChar, which picks a handler by command letter; the handler fetches its values
 * with ReadArgument. They all share textIndex, the index of the byte read last. Each handler must
 * use up its arguments and stop just before the closing "]", even when it then changes nothing, or
 * the rest of the command would be drawn as text.
 */
#include "scroller/script.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "scroller/colour_patterns.h"
#include "scroller/scroll.h"
#include "scroller/scroller.h"
#include "scroller/tune.h"
#include "scroller/video_ops.h"

namespace scroller {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::string_view kCommands = "CMPTS";
constexpr std::string_view kCycleSubCommands = "csdfl";
constexpr std::string_view kPaletteSubCommands = "cr";
constexpr std::string_view kTextSubCommands = "fdscigwlrtbmv";
constexpr std::string_view kScreenSubCommands = "bw";
constexpr std::string_view kEndRest = "ND]";
constexpr std::uint8_t kToggleWave = 3;

std::uint8_t Low(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

bool Contains(std::string_view letters, std::uint8_t c) {
    return letters.find(static_cast<char>(c)) != std::string_view::npos;
}

// Whether the byte after the one read last is "]" (an argument ended by "]"
// leaves it to be read again).
bool ClosingBracketNext(const Scroller& scroller) {
    // Looks ahead without moving textIndex, and goes round to byte 0 at the end just as
    // NextScriptChar does.
    const auto next = static_cast<std::uint16_t>(scroller.textIndex + 1);
    return scroller.content.script[next < kScriptBytes ? next : 0] == ']';
}

// The slot an argument names; slots beyond the 16 change nothing.
CycleSlot* Slot(Scroller& scroller, std::uint16_t number) {
    return number < scroller.cycleSlots.size() ? &scroller.cycleSlots[number] : nullptr;
}

void RunCycleCommand(Scroller& scroller, std::uint8_t sub) {
    CycleSlot* slot = Slot(scroller, ReadArgument(scroller));
    std::array<std::uint8_t, 4> values{};
    const std::size_t count = sub == 'c' ? 4 : 1;
    // All values are read before the slot is checked, so that a command for a missing slot, such
    // as [Cc 99,1,2,3,4], still leaves the position at its "]".
    for (std::size_t i = 0; i < count; ++i) values[i] = Low(ReadArgument(scroller));
    if (slot == nullptr) return;
    switch (sub) {
        case 'c':  // first, last, mode, delay; the counter runs on
            // Assigned by name because the script's order is not that of the struct, where delay
            // stands before mode.
            slot->first = values[0], slot->last = values[1], slot->mode = values[2], slot->delay = values[3];
            break;
        case 's':
            slot->delay = values[0];
            break;
        case 'd':
            slot->mode = values[0];
            break;
        case 'f':
            slot->first = values[0];
            break;
        default:
            slot->last = values[0];
            break;  // 'l'
    }
}

void RunPaletteCommand(Scroller& scroller, std::uint8_t sub) {
    pc::Machine& machine = scroller.machine;
    if (sub == 'c') {
        const std::uint8_t index = Low(ReadArgument(scroller));
        std::array<std::uint8_t, 3> rgb{};
        for (std::uint8_t& component : rgb) component = Low(ReadArgument(scroller));
        LoadDacBlock(machine, index, 1, rgb);
        return;
    }
    // 'r': entries from the picture's palette. A count that would run past
    // entry 255 stops there, a count of 0 loads nothing.
    const std::uint8_t first = Low(ReadArgument(scroller));
    // The first entry is a byte, so the limit lies between 1 and 256 and only an argument of 0
    // gives a count of 0. With first 250 and count 100 the limit is 6: entries 250 to 255.
    const std::uint16_t count =
        std::min<std::uint16_t>(ReadArgument(scroller), static_cast<std::uint16_t>(256 - first));
    if (count == 0) return;
    // An entry takes three palette bytes, so entry 16 starts at byte 48.
    LoadDacBlock(machine, first, count, std::span(scroller.content.palette).subspan(std::size_t{first} * 3));
}

void RunScreenCommand(Scroller& scroller, std::uint8_t sub) {
    const std::uint16_t value = ReadArgument(scroller);
    if (sub == 'w') {
        // The argument has been read by now, so seeking skips only the waiting time; the display
        // commands still act while seeking.
        if (!scroller.seeking) DelayHundredths(scroller.machine, value, scroller.waitEnds);
    } else if (value == 0) {
        DisplayOff(scroller.machine);
    } else {
        DisplayOn(scroller.machine);
    }
}

// (speed + 1) x 2 pixels, 6 becoming 8: 0, 1, 2, 3 give 2, 4, 8, 8 (and
// speeds beyond the format 8 as well).
std::uint16_t ScrollSpeedFor(std::uint16_t argument) {
    // The result has to be 2, 4 or 8, the speeds RowWordTable has a row length for.
    const auto pixels = static_cast<std::uint16_t>((argument + 1u) * 2u);
    return pixels == 2 || pixels == 4 ? pixels : std::uint16_t{8};
}

void RunTextCommand(Scroller& scroller, std::uint8_t sub) {
    ScrollerState& s = scroller.state;
    if (sub == 'm') {
        // Kept at 16 bits: DrawStrip ignores a mask colour above 255, so such a value switches its
        // place in the list off.
        for (std::uint16_t& mask : s.maskColours) mask = ReadArgument(scroller);
        return;
    }
    if (sub == 'i') {
        const std::uint16_t pattern = ReadArgument(scroller);
        const std::uint16_t first = ReadArgument(scroller);
        if (pattern >= kPatternCount) return;  // beyond the nine: nothing changes
        // One entry more than T g fills: for pattern 4, LevelCount is 38 and entries 0 to 38 are
        // written. The colours count round at 256, so a first colour of 250 gives entry 38 the
        // value 288 - 256 = 32.
        for (std::size_t k = 0; k <= LevelCount(pattern); ++k) {
            scroller.paletteWork[k] = Low(static_cast<std::uint16_t>(first + k));
        }
        BuildColourTable(scroller, pattern);
        return;
    }
    if (sub == 'g') {
        const std::uint16_t pattern = ReadArgument(scroller);
        if (pattern >= kPatternCount) {
            // Beyond the nine: nothing changes, and the colours are read up to the "]".
            while (!ClosingBracketNext(scroller)) ReadArgument(scroller);
            return;
        }
        // Exactly LevelCount arguments are read, so the command has to list that many colours. The
        // entry after them keeps its earlier value.
        for (std::size_t k = 0; k < LevelCount(pattern); ++k) scroller.paletteWork[k] = Low(ReadArgument(scroller));
        BuildColourTable(scroller, pattern);
        return;
    }
    const std::uint16_t value = ReadArgument(scroller);
    switch (sub) {
        case 'f':
            // The field is set first because FontSetup derives the glyph height, glyph offset and
            // row length from the font number, the doubling and the speed.
            s.fontNumber = Low(value), FontSetup(scroller);
            break;
        case 'd':
            s.doubleHeight = Low(value), FontSetup(scroller);
            break;
        case 's':
            s.scrollSpeed = ScrollSpeedFor(value), FontSetup(scroller);
            break;
        case 'c':
            // Affects glyphs composed from now on; those already in the scroll buffer keep their
            // colours. Colour 0 leaves the picture showing through, since DrawStrip skips zero
            // pixels.
            s.colourTable.fill(Low(value));
            break;
        case 'w':
            // The toggle inverts the lowest bit and clears the others: 0 and 4 become 1 (up), 1
            // and 7 become 0 (down).
            s.waveMode = Low(value) == kToggleWave ? static_cast<std::uint8_t>(~s.waveMode & 1) : Low(value);
            break;
        case 'l':
            s.clipLeft = value;
            break;
        case 'r':
            s.clipRight = value;
            break;
        case 't':
            s.stripTop = value;
            break;
        case 'b':
            s.stripBottom = value;
            break;
        default:
            // Lasts until the next T f, d or s, as FontSetup computes the offset anew. A script
            // that wants its own offset must put T v after those.
            s.glyphOffset = value;
            break;  // 'v'
    }
}

// M: 0 sound off; 2 speaker off, the tune from its first event, sound on;
// any other value the sound-on flag.
void RunSoundCommand(Scroller& scroller) {
    const std::uint16_t value = ReadArgument(scroller);
    TuneState& tune = scroller.tune;
    // The comparisons use the whole value but the flag takes the low byte: 258 sets the flag to 2
    // without restarting the tune, and 256 clears it.
    if (value == 0) {
        tune.soundOn = 0;
    } else if (value == 2) {
        SpeakerOff(scroller.machine);
        tune.tunePosition = kBeforeFirstEvent;
        tune.soundOn = 1;
    } else {
        tune.soundOn = Low(value);
    }
}

// The default stands for T: InterpretScriptChar lets no other letter through to here and handles M
// itself.
std::string_view SubCommands(std::uint8_t command) {
    switch (command) {
        case 'C':
            return kCycleSubCommands;
        case 'P':
            return kPaletteSubCommands;
        case 'S':
            return kScreenSubCommands;
        default:
            return kTextSubCommands;
    }
}

void RunSubCommand(Scroller& scroller, std::uint8_t command, std::uint8_t sub) {
    switch (command) {
        case 'C':
            RunCycleCommand(scroller, sub);
            break;
        case 'P':
            RunPaletteCommand(scroller, sub);
            break;
        case 'S':
            RunScreenCommand(scroller, sub);
            break;
        default:
            RunTextCommand(scroller, sub);
            break;
    }
}

}  // namespace

// Steps first and reads second, so setting textIndex back by one makes the same byte come again.
std::uint8_t NextScriptChar(Scroller& scroller) {
    scroller.textIndex = static_cast<std::uint16_t>(scroller.textIndex + 1);
    // A script without "[END]" is read round from its last byte to its first.
    if (scroller.textIndex >= kScriptBytes) scroller.textIndex = 0;
    return scroller.content.script[scroller.textIndex];
}

// For "[Tf 2]A" this reads "T", "f" and the space, lets the handler take "2", reads the "]" and
// then "A", which the next round returns. Were that byte another "[", the next round would run
// that command too.
ScriptChar InterpretScriptChar(Scroller& scroller, std::uint8_t c) {
    for (;;) {
        if (c != '[') return {c, false};
        c = NextScriptChar(scroller);
        if (c == '[') return {c, false};
        if (c == 'E') {
            // The first letter that does not match is returned as the character to draw, and the
            // ones matched before it are lost.
            for (const char expected : kEndRest) {
                c = NextScriptChar(scroller);
                if (c != static_cast<std::uint8_t>(expected)) return {c, false};
            }
            return {0, true};
        }
        if (!Contains(kCommands, c)) return {c, false};
        const std::uint8_t command = c;
        c = NextScriptChar(scroller);  // the sub-command letter; for M the separator
        if (command == 'M') {
            RunSoundCommand(scroller);
            NextScriptChar(scroller);  // "]"
        } else if (Contains(SubCommands(command), c)) {
            NextScriptChar(scroller);  // the separator
            RunSubCommand(scroller, command, c);
            NextScriptChar(scroller);  // "]"
        }
        // After a command this is the byte behind its "]". After an unknown sub-command letter it
        // is the byte behind that letter, so the rest of the bracket is drawn as text.
        c = NextScriptChar(scroller);
    }
}

std::uint8_t NextGlyphChar(Scroller& scroller) {
    const ScriptChar next = InterpretScriptChar(scroller, NextScriptChar(scroller));
    if (!next.endMarker) return next.character;
    // The commands at the start of the script do not run in this call but in the next one, after
    // the blank has been drawn.
    scroller.textIndex = kBeforeFirstChar;
    return kBlank;
}

// In "AB[Tc 7]C" with index 8, the third read starts at the "[", runs the command and ends on "C"
// at 8; stepping back to 7 makes "C" the next byte read. An index of 2 stops before the "[", with
// the command not yet run.
void SeekScript(Scroller& scroller, std::uint16_t index) {
    scroller.seeking = true;
    scroller.textIndex = kBeforeFirstChar;
    while (static_cast<std::uint16_t>(scroller.textIndex + 1) < index) {
        const ScriptChar next = InterpretScriptChar(scroller, NextScriptChar(scroller));
        if (next.endMarker) {
            // Past the last character: reading starts over.
            scroller.textIndex = kBeforeFirstChar;
            break;
        }
        if (scroller.textIndex >= index) {
            // The commands before the character have run; the character is read again.
            scroller.textIndex = static_cast<std::uint16_t>(scroller.textIndex - 1);
            break;
        }
    }
    // Both breaks come through here; a flag left set would make later S w commands skip their
    // waits.
    scroller.seeking = false;
}

std::uint16_t ReadArgument(Scroller& scroller) {
    // The buffer holds five characters; those of a longer argument are read
    // and dropped, and the value comes from the ones kept.
    auto& buffer = scroller.argumentBuffer;
    std::size_t stored = 0;
    std::uint8_t c = NextScriptChar(scroller);
    // The first character is stored without a test for "," or "]", so an argument is at least one
    // character long.
    buffer[stored++] = c;
    do {
        c = NextScriptChar(scroller);
        if (stored < buffer.size()) buffer[stored++] = c;
    } while (c != ',' && c != ']');
    // Given back so that the caller can read one "]" after any command. After "12,]" nothing is
    // given back, because the "]" has not been read yet.
    if (c == ']') scroller.textIndex = static_cast<std::uint16_t>(scroller.textIndex - 1);

    std::uint16_t value = 0;
    // The buffer may also hold the closing "," or "]", which ends the number like any other
    // non-digit.
    for (std::size_t i = 0; i < stored && buffer[i] >= '0' && buffer[i] <= '9'; ++i) {
        // Five digits can exceed 16 bits and count round: 99999 gives 99999 - 65536 = 34463.
        value = static_cast<std::uint16_t>(value * 10 + (buffer[i] - '0'));
    }
    return value;
}

}  // namespace scroller
