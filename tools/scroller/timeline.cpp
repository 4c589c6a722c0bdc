/*
 * Compiles a source directory, runs the scroller with it on an emulated machine and prints when
 * its script positions enter the strip. PrintTimeline picks the profile, compiles the set and
 * copies its blocks into a Content, which Measure runs from start-up to the end marker. The script
 * text is then compiled once more, because the report needs labels and source places as well as
 * bytes. The script byte index joins the two halves: Measure stores times under it, and the
 * compiled script maps it back to a line and column.
 */
#include "tools/scroller/timeline.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "host/run/session.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/profile.h"
#include "scroller/main_sequence.h"
#include "scroller/scroller.h"
#include "scroller/source/content_set.h"
#include "scroller/source/script_source.h"
#include "scroller/source/source_error.h"
#include "scroller/tune.h"

namespace xp::scroller_tool {
namespace {

namespace fs = std::filesystem;
using scroller::source::CompiledSet;

// Limits the frame loop in Measure. A script that does not reach its end marker in this time
// leaves passEnd at 0, which the report tells apart from a finished pass.
constexpr double kLongestPass = 3600;  // seconds of virtual time a pass may take

struct Timing {
    double startUpEnd = 0;         // the entry effect's end: the first frame
    std::vector<double> entersAt;  // per script byte: when it entered the strip, or -1
    double passEnd = 0;            // when the end marker's blank entered
    int frames = 0;
};

// The set's run from power-on until the script's end marker: the opening
// effects, then frames, each glyph's script index noted as it enters.
Timing Measure(const scroller::Content& content, const pc::MachineProfile& profile) {
    Timing timing;
    // One slot for each script byte, so a glyph index can be used directly. The filler is -1
    // because 0 would read as a time.
    timing.entersAt.assign(scroller::kScriptBytes, -1);
    host::ProgramInfo program;
    program.dosName = "SCROLLER";
    program.run = [&](pc::Machine& machine) {
        const auto s = std::make_unique<scroller::Scroller>(machine, content);
        // Virtual nanoseconds to seconds: 2,500,000,000 gives 2.5.
        const auto now = [&machine] { return static_cast<double>(machine.now()) / 1e9; };
        scroller::StartUp(*s);
        timing.startUpEnd = now();
        // Taken after StartUp, so the first time noted belongs to the first change of index that a
        // frame makes.
        std::uint16_t last = s->glyphIndex;
        while (now() < kLongestPass) {
            scroller::Frame(*s);
            ++timing.frames;
            // A glyph can stay current for several frames; only a change of index counts as an
            // entry.
            if (s->glyphIndex == last) continue;
            last = s->glyphIndex;
            // Tested before the array access below, since this value marks the return to the
            // script's start and is not a position to record.
            if (last == scroller::kBeforeFirstChar) {
                timing.passEnd = now();
                break;
            }
            // The first entry wins: an index that comes round again keeps its earlier time.
            if (timing.entersAt[last] < 0) timing.entersAt[last] = now();
        }
        // The saved handler goes back into the vector before the program ends, so that ticks no
        // longer depend on a Scroller that is about to be destroyed.
        machine.dos().setVector(scroller::kTickVector, s->previousTickHandler);
        machine.dos().terminate(0);
    };
    // The session gets 60 s more than the loop, leaving room for the loop to stop by itself and
    // for the program to restore the vector and terminate.
    host::Session session(program, {.profile = profile, .maxSeconds = kLongestPass + 60});
    session.run();
    return timing;
}

// Pads to a fixed column: 12.5 becomes "   12.50 s", ten characters wide.
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.2f s", s);
    return text;
}

}  // namespace

// An empty machine name selects the default profile. An unknown name returns 2 before any source
// is read; faulty sources or a missing script return 1.
int PrintTimeline(const fs::path& sourceDir, std::string_view machineName, std::ostream& out, std::ostream& err) {
    const pc::MachineProfile* profile = machineName.empty() ? &pc::DefaultProfile() : pc::FindProfile(machineName);
    if (profile == nullptr) {
        err << "xp_scroller: timeline: unknown machine \"" << machineName << "\" (";
        // Comparing addresses finds the first profile, the one that gets no comma in front.
        for (const pc::MachineProfile& p : pc::AllProfiles())
            err << (&p == pc::AllProfiles().data() ? "" : ", ") << p.name;
        err << ")\n";
        return 2;
    }
    const CompiledSet set = scroller::source::CompileContentSet(sourceDir);
    // Prints the whole list of errors before giving up, so one run shows them together.
    for (const std::string& e : set.errors) err << "xp_scroller: " << e << "\n";
    if (!set.errors.empty()) return 1;
    const fs::path scriptFile = sourceDir / "script.txt";
    std::error_code ec;
    // A set can compile without errors and still have no script. With the error_code overload, a
    // failed lookup also ends here instead of throwing.
    if (!fs::exists(scriptFile, ec)) {
        err << "xp_scroller: " << scriptFile.string() << ": no script to time\n";
        return 1;
    }

    scroller::Content content;
    // Stays in force unless the set brings a kConfig block of its own, which replaces it in the
    // switch below.
    content.config = scroller::BuiltinEngineConfig();
    for (const scroller::source::BuiltBlock& b : set.blocks) {
        switch (b.block) {
            case scroller::Block::kConfig:
                // The block must hold at least kConfigBytes bytes; first() narrows it to the
                // fixed-size span that is decoded.
                content.config = scroller::DecodeEngineConfig(std::span(b.bytes).first<scroller::kConfigBytes>());
                break;
            case scroller::Block::kScript:
                // Like the copies below, this writes as many bytes as the block holds, so a block
                // must not be longer than its destination.
                std::copy(b.bytes.begin(), b.bytes.end(), content.script.begin());
                break;
            case scroller::Block::kTune:
                std::copy(b.bytes.begin(), b.bytes.end(), content.tune.begin());
                break;
            case scroller::Block::kFonts:
                std::copy(b.bytes.begin(), b.bytes.end(), content.fonts.begin());
                break;
            case scroller::Block::kPalette:
                std::copy(b.bytes.begin(), b.bytes.end(), content.palette.begin());
                break;
            case scroller::Block::kPicture:
                std::copy(b.bytes.begin(), b.bytes.end(), content.picture.begin());
                break;
        }
    }
    const Timing timing = Measure(content, *profile);

    // Where each script byte came from, for the line numbers.
    std::vector<std::uint8_t> bytes;
    for (const auto& b : set.blocks) {
        if (b.block == scroller::Block::kScript) bytes = b.bytes;
    }
    std::string text;
    {
        // Binary mode keeps the bytes as they are in the file. If the file cannot be opened, text
        // stays empty.
        std::FILE* in = std::fopen(scriptFile.c_str(), "rb");
        char buffer[4096];
        for (std::size_t n; in && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
        if (in) std::fclose(in);
    }
    const scroller::source::CompiledScript script = scroller::source::CompileScriptSource(text, scriptFile.string());
    std::map<std::size_t, std::string> labelAt;
    // Several labels may share an index; their names are then joined with spaces into one entry.
    for (const auto& label : script.labels)
        labelAt[label.index] += (labelAt[label.index].empty() ? "" : " ") + label.name;

    // Start-up time is taken off because frames are counted only after it: 6000 frames with
    // start-up ending at 10 s and the pass at 110 s give 60.0. Without a pass end the rate is 0.
    const double rate = timing.passEnd > timing.startUpEnd
        ? timing.frames / ((timing.passEnd > 0 ? timing.passEnd : kLongestPass) - timing.startUpEnd)
        : 0;
    out << "machine " << profile->name << ": " << std::string(profile->description) << "\n";
    char line[160];
    std::snprintf(line, sizeof line, "frames: %d in the pass, %.1f a second (S w waits included)\n", timing.frames,
                  rate);
    out << line;
    out << "opening effects (text screen, picture) end at" << Seconds(timing.startUpEnd) << "\n";
    out << "    TIME      INDEX  LINE:COL  WHAT\n";
    int lastLine = 0;
    for (std::size_t i = 0; i < bytes.size() && i < scroller::kScriptBytes; ++i) {
        // A label's place, or the first byte of a source line that enters the strip.
        const auto label = labelAt.find(i);
        const scroller::source::SourcePlace place = script.PlaceOf(i);
        // A byte that never entered does not open a line; the next byte of the same line that did
        // enter gets the row instead.
        const bool newLine = place.line != lastLine && timing.entersAt[i] >= 0;
        if (label == labelAt.end() && !newLine) continue;
        // A label names a position; its time is that of the first glyph at or after it.
        double at = -1;
        // If bytes 10 and 11 never entered and byte 12 did at 4.2 s, a label at 10 shows 4.2 s. A
        // negative result prints as "never".
        for (std::size_t j = i; j < bytes.size() && at < 0; ++j) at = timing.entersAt[j];
        // Left alone for a row printed only for its label, so the source line still gets its own
        // row later.
        if (newLine) lastLine = place.line;
        std::string what;
        if (label != labelAt.end()) what = "#@ " + label->second;
        if (what.empty()) {
            // Shows at most 40 bytes and stops where the source line ends; bytes outside printable
            // ASCII appear as dots.
            for (std::size_t j = i; j < bytes.size() && j < i + 40; ++j) {
                if (script.PlaceOf(j).line != place.line) break;
                what += (bytes[j] >= 0x20 && bytes[j] < 0x7F) ? static_cast<char>(bytes[j]) : '.';
            }
        }
        std::snprintf(line, sizeof line, "%s  %5zu  %4d:%-3d  %s\n", at < 0 ? "     never" : Seconds(at).c_str(), i,
                      place.line, place.column, what.c_str());
        out << line;
    }
    if (timing.passEnd > 0) {
        out << "pass ends (the end marker enters, the script starts over) at" << Seconds(timing.passEnd) << "\n";
    } else {
        out << "the end marker is not reached within " << kLongestPass << " s\n";
    }
    return 0;
}

}  // namespace xp::scroller_tool
