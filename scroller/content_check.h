// Checks on the stored bytes of a content set, shared by the program's
// loader and the authoring tool: which files make up a set, how large each
// may be, and why a block's bytes are refused. Also the reading of a script
// as the interpreter reads it, to find the bracket commands that it would
// draw as text instead of running.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scroller {

enum class Block { kConfig, kScript, kTune, kFonts, kPalette, kPicture };

constexpr std::array<Block, 6> kBlocks{Block::kConfig, Block::kScript,  Block::kTune,
                                       Block::kFonts,  Block::kPalette, Block::kPicture};

// "config.bin", "script.bin", "tune.bin", "fonts.bin", "palette.bin", "picture.bin".
std::string_view BlockFileName(Block block);
// The size of the block in the program; no file may be longer.
std::size_t BlockMaxBytes(Block block);

// Why the bytes of a block are refused, as one short phrase without the file
// name; empty when they are fine. Shorter files are taken as zero-filled to
// the block's size, except config.bin, palette.bin and picture.bin, which
// must be whole:
//   config.bin   exactly 135 bytes; effect selectors 0-3, 0-10, 0-10; font
//                heights at most 16; selector 0 (built-in) only for fonts 3-7
//   script.bin   reading from the first byte reaches an "[END]" whose "]" is
//                not the block's last byte
//   tune.bin     event count 1-2,491, all events within the file; tones of
//                octave 0-8 and articulation 0-10; durations below 12,288
//   palette.bin  exactly 768 bytes, every component 0-63
//   picture.bin  exactly 64,000 bytes
std::string BlockFault(Block block, std::span<const std::uint8_t> bytes);

// How much a finding matters:
//   kDrawn     the command is drawn as text instead of run
//   kUnclosed  a "[" whose command has no "]": the text after it is eaten
//   kWarning   the command runs, but a value is taken modulo or out of its
//              range (the message says what the engine does with it)
//   kNote      legal and run as written, but worth a look
enum class Severity { kDrawn, kUnclosed, kWarning, kNote };

// A bracket command that the interpreter does not run as written, or runs
// with a value out of range: byte offset of its "[" (or of the argument) and
// what is wrong, as one phrase.
struct ScriptFinding {
    std::size_t offset = 0;
    std::string message;
    Severity severity = Severity::kDrawn;
    friend bool operator==(const ScriptFinding&, const ScriptFinding&) = default;
};

// "error", "error", "warning", "note".
std::string_view SeverityName(Severity severity);

// The script read as the interpreter reads it, from byte 0 to the first end
// marker it meets (the bytes after it are never read), zero-filled to 7,000
// bytes.
struct ScriptReading {
    std::vector<ScriptFinding> findings;
    std::optional<std::size_t> endMarker;  // offset of the "[" of the "[END]" reached
};
ScriptReading ReadScript(std::span<const std::uint8_t> script);

// Every command the engine draws as text rather than runs: an unknown
// command letter, a missing or unknown sub-command, an "[E" that is not
// "[END]", an argument of more than 4 characters, a missing "]" (too few or
// too many arguments, an empty argument, a digit taken as the separator), a
// command cut off by the end of the block; a bracket left open (kUnclosed);
// as warnings, values the engine takes modulo or out of range (slot 0-15,
// font 0-7, pattern 0-8, speed 0-3, P r entries within 0-255, P c entry
// 0-255 and components 0-63, byte values above 255, M beyond 2, T l past
// T r, T t below T b); as notes, a cycling range whose first colour lies
// above its last. A T g with a pattern outside 0-8 is taken to read no colours.
std::vector<ScriptFinding> FindDrawnCommands(std::span<const std::uint8_t> script);

}  // namespace scroller
