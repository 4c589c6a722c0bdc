/*
 * Parses the command line of the content tool and carries out its commands, leaving compiling,
 * writing and the timeline to other modules. Build and check both compile the sources into a
 * CompiledSet, which carries errors, warnings, notes, script findings and finished blocks
 * together, and then decide from it what to print and whether to fail. Build goes on to write the
 * blocks only when nothing in the set stops it. Init and export share one path that writes a list
 * of source files. The commands return 0 for success, 1 for bad input and 2 for bad usage.
 */
#include "tools/scroller/scroller_tool.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

#include "scroller/content_check.h"
#include "scroller/source/content_set.h"
#include "scroller/source/source_error.h"
#include "tools/scroller/source_files.h"
#include "tools/scroller/timeline.h"

namespace xp::scroller_tool {

using namespace scroller::source;
namespace {

namespace fs = std::filesystem;

// A raw string, printed exactly as it stands: the backslashes of the escapes need no doubling, but
// a closing parenthesis directly followed by a double quote would end it. The limit of 50 findings
// repeats kFindingCap, so change both together. The tempo examples follow from 60 x 1,193,182 /
// 65,536 = 1,092.39 ticks a minute; divided by 109.239 that is 10 ticks a beat.
constexpr std::string_view kUsage = R"(usage: xp_scroller build [--strict] [--snap-palette] SRC_DIR OUT_DIR
       xp_scroller check [--strict] SRC_DIR|SCRIPT.txt
       xp_scroller init DIR
       xp_scroller export showcase|builtin DIR
       xp_scroller timeline SRC_DIR [--machine NAME]
       xp_scroller --help

Compiles the sources of a scroller content set into the blocks that the
scroller loads (scroller --content DIR runs either the sources or the
blocks).

  xp_scroller build [--strict] [--snap-palette] SRC_DIR OUT_DIR
      Compiles every source present in SRC_DIR and writes its blocks into
      OUT_DIR (created if missing). Blocks whose sources are absent are not
      written; the program keeps its built-in ones. Every block is checked
      before anything is written, and all are written to temporary files
      first and put in place at the end, so a failed build leaves OUT_DIR as
      it was. Prints each block written with its size; warnings and notes
      (commands drawn as text, values out of range, font sheets the font
      table does not use) go to stderr. An unclosed bracket is an error.
      --strict makes every warning an error; --snap-palette rounds a
      picture's 8-bit palette values (as image editors write them) to the
      nearest 6-bit value and says how many entries changed.

  xp_scroller check [--strict] SRC_DIR|SCRIPT.txt
      Reports every bracket command of the script that the engine would draw
      as text instead of running, every bracket left open (errors), every
      value it would take modulo or out of range (warnings, with what the
      engine does with it) and what is legal but worth a look (notes), as
      FILE:LINE:COLUMN: error|warning|note: message on stdout, up to 50;
      every other fault of the set (or of the script alone) on stderr, all of
      them up to 50 a source. Writes nothing. Exit status 1 when it reports
      an error (with --strict, a warning too).

  xp_scroller init DIR
      Writes a starter set into DIR (created if missing): picture.png with a
      palette laid out for text and cycling (README.txt lists it), the font
      sheets fonts/font3.png (glyphs of 8 rows) and fonts/font4.png (16
      rows) drawn from the BIOS fonts as templates, config.txt, a short
      script.txt using the main commands, and tune.txt. It builds and runs
      as it is: scroller --content DIR --watch.

  xp_scroller export showcase|builtin DIR
      Writes the sources of a compiled-in set into DIR, its picture
      included. Neither init nor export writes over an existing file.

  xp_scroller timeline SRC_DIR [--machine NAME]
      Runs the set headless on the machine profile (default 386dx40) and
      prints when each line of script.txt and each label enters the strip,
      when the opening effects end and how long one pass of the script
      takes, in seconds of the machine's time. On 386dx40 and 486dx2-66 the
      frame loop runs at 35 frames a second (two waits for the 70 Hz
      retrace), on the 8088 at about 4.7.

Sources of SRC_DIR (every one optional):

  config.txt -> config.bin (135 bytes)
      "key = value" lines; '#' starts a comment; blank lines are ignored;
      keys not given keep the built-in value; a key may be given once.
        text_exit_effect = 0..3     before mode 13h: 0 none (built in),
                                    1 fade to black, 2 characters slide
                                    right, 3 slide left
        entry_effect = 0..10        bring the picture up (built in: 9)
        exit_effect = 0..10         take it down (built in: 10)
                                    0 instant, 1 rows from the bottom,
                                    2 rows from the top, 3 columns from the
                                    right, 4 columns from the left, 5 rows
                                    closing in, 6 rows opening out,
                                    7 columns closing in, 8 columns opening
                                    out, 9 fade in from black, 10 fade out
                                    while scrolling
        slot N = first, last, delay, mode, counter
                                    colour-cycling slot N (0-15) at start,
                                    each 0-255; mode 1 rotates toward lower
                                    indices, 2 is off, others toward higher;
                                    built in: 21, 21, 21, 2, 0
        font N = height, selector   font table entry N (0-7), 16-bit words;
                                    height at most 16; selector 0 makes
                                    fonts 3-7 built-in (from their sheets),
                                    others are BIOS sets (3 8x8, 2 8x14,
                                    6 8x16); built in: 8,3 14,2 then 16,6
        font_plane_access = 02:04 04:07 05:00 06:04 04:02
        text_mode_access = 02:03 04:03 05:10 06:0E 04:00
                                    five hex INDEX:VALUE pairs: two for the
                                    sequencer, then three for the graphics
                                    controller (built-in values shown)

  script.txt -> script.bin (up to 7,000 bytes)
      The scroll text with its bracket commands. Printable ASCII stands for
      itself. A line break is one blank, except after a line that ends in a
      backslash, which joins the next line directly; the line break at the
      end of the file adds nothing. Lines whose first character is '#' are
      dropped whole; a line "#@ name" names the position after it (a label
      for scroller --start-at and timeline; nothing in the block). Escapes: \xHH any byte (two hex digits), \\ a backslash.
      Any other byte (tab, carriage return, non-ASCII) or escape is an error.
      Write "[END]" yourself where the text starts over (it draws one blank);
      reading must reach it before the block's last byte. "[[" draws "[".
      Commands: "[", letter, sub-command letter, one separator character (any,
      usually a blank), arguments of 1-4 characters separated by ",", "]";
      an argument's value is its leading decimal digits. M has no
      sub-command letter but has the separator: [M 1], not [M1].
        [Cc slot,first,last,mode,delay]  colour-cycling slot (0-15)
        [Cs slot,delay] [Cd slot,mode] [Cf slot,first] [Cl slot,last]
        [M v]            tune: 0 pause, 1 play, 2 restart from the start
        [Pc index,red,green,blue]        set one DAC entry (6-bit values)
        [Pr first,count] restore entries to the picture's palette
        [Sb on]          0 blanks the display, other values show it
        [Sw time]        hold the scroller for time hundredths of a second
        [Tf font]        font 0-7          [Td on]  double height
        [Ts speed]       0-3: 2, 4, 8, 8 pixels a frame
        [Tc colour]      one-colour text
        [Ti pattern,first]  colour pattern 0-8 from consecutive colours
        [Tg pattern,c1,...,cN]  pattern 0-8 with its own N colours
                         (N = 32, 32, 8, 8, 38, 38, 38, 38, 18)
        [Tw mode]        strip motion: 0 down, 4 still, 3 reverse, other up
        [Tl x] [Tr x]    first column with text, first column without
        [Tt y] [Tb y]    upper and lower limit of the strip's motion
        [Tm c1,...,c8]   eight picture colours that text passes behind
                         (a value above 255 matches none)
        [Tv rows]        rows above the glyph (until the next Tf, Td, Ts)

  tune.txt -> tune.bin (36-byte header and 4 bytes an event, 1-2,491 events)
      A one-voice note list: whitespace-separated items; a '#' that begins an
      item comments out the rest of the line; "|" bar lines are ignored.
        tempo B          beats per minute from here on (120 until given)
        articulation A   0-10, default for the notes that follow (0 until
                         given): the first 10 - A tenths of a note sound,
                         0 is legato
        NAME[#|b]OCTAVE:LENGTH[:A]
                         a note in scientific pitch, A4 = 440 Hz, octaves
                         1-9 (C1 to B9); LENGTH in beats, whole (2), a
                         fraction (1/2, 3/2) or decimal (1.5); A overrides
                         the articulation for this note: A4:1 F#4:1/2 Bb3:3/2:0
        r:LENGTH         a rest
      Each event ends on the timer tick (1,193,182 / 65,536 Hz, about 18.2
      a second) nearest to the running total of time, so the tempo never
      drifts; an event lasts at least 1 tick, and one longer than 255 ticks
      is an error. A tempo of a whole number of ticks a beat keeps every
      note even: 136.549 is 8 ticks a beat, 109.239 10, 91.033 12.

  fonts/font3.png ... fonts/font7.png -> fonts.bin (5 x 4,096 bytes)
      Built-in fonts 3-7, used where the font table gives the font selector
      0. Indexed PNG of 128 x 256 pixels: 16 x 16 cells of 8 x 16 pixels,
      character code = cell row x 16 + cell column; palette index 0 is
      background, any other a set pixel. Each glyph keeps the font table's
      height of rows from the top of its cell; a set pixel below it is an
      error. Written when any sheet is present; missing fonts are empty.

  picture.png -> picture.bin (64,000 bytes) and palette.bin (768 bytes)
      Indexed PNG of 320 x 200 pixels with up to 256 palette entries, every
      component the 8-bit form (v << 2) | (v >> 4) of a 6-bit value v;
      entries the PNG lacks are black.

Errors are one line naming the file (and line:column where it applies).
Exit status: 0 done, 1 bad input or findings of check, 2 bad usage.
)";

constexpr std::string_view kShortUsage =
    "xp_scroller: usage: xp_scroller build SRC_DIR OUT_DIR | check SRC_DIR|SCRIPT.txt | init DIR | export NAME DIR "
    "(see --help)\n";

// Named in the message of both build and check when a folder holds no source at all.
constexpr std::string_view kSources =
    "config.txt, script.txt, tune.txt, fonts/font3.png ... fonts/font7.png, picture.png";

// Limits the lines printed, not the findings looked at.
constexpr std::size_t kFindingCap = 50;

// Filled from anywhere on the command line. Build takes both flags, check only strict, and the
// other commands refuse them.
struct Flags {
    bool strict = false;       // warnings are errors
    bool snapPalette = false;  // build: 8-bit palette values rounded to 6 bits
};

// Prints the errors only; the callers decide the exit status from set.errors themselves.
void ReportFaults(const CompiledSet& set, std::ostream& err) {
    for (const std::string& e : set.errors) err << "xp_scroller: " << e << "\n";
}

// The script's findings, each with the label it has here, up to the cap;
// returns whether any of them stops the command.
bool ReportFindings(const CompiledSet& set, const std::function<bool(scroller::Severity)>& stops,
                    const std::string& linePrefix, std::ostream& to) {
    // Any single stopping finding is enough, and it stays set whatever follows.
    bool stopped = false;
    std::size_t shown = 0;
    for (const PlacedFinding& f : set.scriptFindings) {
        // The caller's rule decides both the label and the result, so the printed word agrees with
        // the exit status.
        const bool stop = stops(f.severity);
        // Updated before the cap is applied, so an error in the 51st finding still fails the
        // command although its line is not printed.
        stopped = stopped || stop;
        // The counter goes up for every finding, printed or not, and ends as the total.
        if (shown++ < kFindingCap) to << linePrefix << FindingLine(f, stop) << "\n";
    }
    // With 53 findings, 50 are printed and this line reports 3 more. Being above the cap also
    // means the list is not empty, so front() is valid.
    if (shown > kFindingCap) {
        const std::string& place = set.scriptFindings.front().place;
        // Keeps the part of the place before its first colon: script.txt:12:5 would give
        // script.txt. Without a colon, find returns npos and the whole place is kept.
        to << linePrefix << place.substr(0, place.find(':')) << ": " << shown - kFindingCap
           << " more findings not shown\n";
    }
    return stopped;
}

// Warnings of the set other than the script's: errors with `strict`.
void ReportWarnings(const CompiledSet& set, bool strict, std::ostream& err) {
    // Changes only the label. Failing on a strict warning is left to the callers, which test
    // set.warnings again.
    for (const std::string& w : set.warnings) err << "xp_scroller: " << (strict ? "error: " : "warning: ") << w << "\n";
}

// Compiles everything, reports, and touches outDir only if nothing stops the build. Warnings and
// findings go to err even when the build succeeds, while out gets the notes and the list of blocks
// after the writing is done.
int Build(const fs::path& sourceDir, const fs::path& outDir, const Flags& flags, std::ostream& out, std::ostream& err) {
    const CompiledSet set = CompileContentSet(sourceDir, BuildOptions{.snapPalette = flags.snapPalette});
    // An empty set counts as bad input only when there are no errors; otherwise the errors are the
    // more useful message and are reported below.
    if (set.errors.empty() && !set.anySource) {
        err << "xp_scroller: " << sourceDir.string() << ": holds none of the sources (" << kSources << ")\n";
        return 1;
    }
    ReportWarnings(set, flags.strict, err);
    // StopsBuild is a different rule from the one check uses. By the usage text, a command drawn
    // as text is only a warning here but an error for check.
    const bool stopped = ReportFindings(
        set, [&](scroller::Severity s) { return StopsBuild(s, flags.strict); }, "xp_scroller: ", err);
    // Three separate grounds for failing: errors of the set, a script finding that stops the
    // build, and other warnings under strict. Returning here, before WriteBlocks, is what leaves
    // the output folder untouched.
    if (!set.errors.empty() || stopped || (flags.strict && !set.warnings.empty())) {
        ReportFaults(set, err);
        return 1;
    }
    // Faults in the sources have already come back in set.errors, so only the writing needs its
    // SourceError turned into a message and status 1.
    try {
        WriteBlocks(outDir, set.blocks);
    } catch (const SourceError& e) {
        err << "xp_scroller: " << e.what() << "\n";
        return 1;
    }
    // Printed after WriteBlocks has returned, so no block is listed that failed to be written.
    for (const std::string& note : set.notes) out << note << "\n";
    for (const BuiltBlock& block : set.blocks) {
        out << (outDir / scroller::BlockFileName(block.block)).string() << ": " << block.bytes.size() << " bytes from "
            << block.source << "\n";
    }
    // Looks for block files that this build did not write but that are in outDir already. If a set
    // no longer has a tune.txt, for example, a tune.bin from an earlier build stays there and is
    // reported, not deleted, so that nobody takes it for part of the new set.
    for (scroller::Block block : scroller::kBlocks) {
        const fs::path file = outDir / scroller::BlockFileName(block);
        const bool written = std::any_of(set.blocks.begin(), set.blocks.end(),
                                         [block](const BuiltBlock& b) { return b.block == block; });
        // The error_code overload does not throw; a file that cannot be examined counts as absent,
        // and the finished build still returns 0.
        std::error_code ignored;
        if (!written && fs::exists(file, ignored)) {
            out << file.string() << ": not built from this set, left from before\n";
        }
    }
    return 0;
}

// Accepts a whole source folder or a single script and writes no files. Script findings go to out,
// where they are the command's result; warnings and errors of the set go to err.
int Check(const fs::path& target, const Flags& flags, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // A path that does not exist also gives false here, without throwing, and is then handled as a
    // script file.
    const bool directory = fs::is_directory(target, ec);
    // Compiled with the default options, so palette values are not rounded; that is why the
    // command line refuses --snap-palette for check.
    const CompiledSet set = directory ? CompileContentSet(target) : CompileScriptFile(target);
    // Asked of folders only, since a single script is itself the source.
    if (directory && set.errors.empty() && !set.anySource) {
        err << "xp_scroller: " << target.string() << ": holds none of the sources (" << kSources << ")\n";
        return 1;
    }
    // The empty prefix makes each line begin with the finding's own place, in the FILE:LINE:COLUMN
    // form the usage text promises.
    const bool failed = ReportFindings(
        set, [&](scroller::Severity s) { return FailsCheck(s, flags.strict); }, "", out);
    ReportWarnings(set, flags.strict, err);
    ReportFaults(set, err);
    // Tested after all reports are out, so one run shows every kind of fault instead of stopping
    // at the first.
    if (!set.errors.empty() || failed || (flags.strict && !set.warnings.empty())) return 1;
    // Reached only when nothing failed, so findings still in the list are ones that FailsCheck let
    // through.
    if (set.scriptFindings.empty()) {
        out << target.string() << ": no faults, every command runs\n";
    } else {
        out << target.string() << ": every command runs (see the warnings and notes above)\n";
    }
    return 0;
}

// Shared by init and export. The file names are listed only after WriteSourceFiles has returned,
// so a failure prints its one message and no list.
int WriteSet(const std::vector<SourceFile>& files, const fs::path& dir, const std::string& what, std::ostream& out,
             std::ostream& err) {
    try {
        WriteSourceFiles(dir, files);
    } catch (const SourceError& e) {
        err << "xp_scroller: " << e.what() << "\n";
        return 1;
    }
    for (const SourceFile& file : files) out << (dir / file.name).string() << "\n";
    out << dir.string() << ": " << what << "; run it with scroller --content " << dir.string() << " --watch\n";
    return 0;
}

}  // namespace

// Separates flags from words first, then matches each command by its name and exact number of
// words. Whatever matches no form falls through to the short usage and status 2.
int RunScrollerTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    // Help is recognised only as the sole argument; beside other words it is treated as an
    // ordinary word.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    Flags flags;
    std::vector<std::string> words;
    // The two flags may stand before, between or after the words, and repeating one changes
    // nothing. Any other option stays among the words and counts towards their number.
    for (const std::string& a : args) {
        if (a == "--strict") {
            flags.strict = true;
        } else if (a == "--snap-palette") {
            flags.snapPalette = true;
        } else {
            words.push_back(a);
        }
    }
    // Init, export and timeline have no use for the flags, so giving one makes them fall through
    // to the usage error instead of being silently ignored.
    const bool plain = !flags.strict && !flags.snapPalette;
    if (plain && words.size() == 2 && words[0] == "init")
        return WriteSet(StarterSet(), words[1], "a starter set", out, err);
    if (plain && words.size() == 3 && words[0] == "export") {
        const std::vector<SourceFile> files = ExportedSet(words[1]);
        // An empty list is how ExportedSet answers an unknown name. That is bad usage, hence 2 and
        // not 1.
        if (files.empty()) {
            err << "xp_scroller: export: no compiled-in set \"" << words[1] << "\" (showcase, builtin)\n";
            return 2;
        }
        return WriteSet(files, words[2], "the " + words[1] + " set's sources", out, err);
    }
    if (plain && words.size() >= 2 && words[0] == "timeline") {
        if (words.size() == 2) return PrintTimeline(words[1], "", out, err);
        // The option is accepted only after the folder: timeline DIR --machine NAME makes four
        // words with the option at index 2.
        if (words.size() == 4 && words[2] == "--machine") return PrintTimeline(words[1], words[3], out, err);
    }
    if (!words.empty() && words[0] == "build" && words.size() == 3) return Build(words[1], words[2], flags, out, err);
    if (!words.empty() && words[0] == "check" && words.size() == 2 && !flags.snapPalette) {
        return Check(words[1], flags, out, err);
    }
    err << kShortUsage;
    return 2;
}

}  // namespace xp::scroller_tool
