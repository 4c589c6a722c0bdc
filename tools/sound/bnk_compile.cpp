// xp_bnk_compile [--builtin] INSTRUMENTS.txt OUTPUT.bnk
// Compiles an instrument list into a BNK 1.0 bank file.
#include "tools/sound/bnk_image.h"
#include "tools/sound/builtin_bank.h"
#include "tools/sound/instrument_list.h"
#include "tools/sound/source_text.h"
#include "tools/tool_version.h"

#include <iostream>
#include <string>
#include <vector>
#include "lib/files/standard_descriptors.h"

namespace {

// The figures 192, 176 and 8,096 repeat the constants in builtin_bank.h as plain text, so a change
// there has to be made here too.
constexpr const char* kUsage =
    "usage: xp_bnk_compile [--builtin] INSTRUMENTS.txt OUTPUT.bnk\n"
    "Compiles an instrument list into a BNK 1.0 instrument bank.\n"
    "  --builtin  check the layout of the intro's built-in bank (192 entries, 176 in use,\n"
    "             ABASS1 at index 0, the song's instruments at their indices) and pad\n"
    "             the image to its 8,096-byte area\n"
    "\n"
    "List: 'entries N' first, then one block per instrument ('#' begins a comment):\n"
    "  instrument NAME index=N [perc=1 voice=6..10]\n"
    "    mod: ksl= mult= fb= ar= sl= eg= dr= rr= tl= am= vib= ksr= con= wave=\n"
    "    car: (the same fields)\n"
    "Names: 1-8 of A-Z 0-9 - _, sorted by the compiler; index: the data record.\n"
    "Ranges: ksl 0-3, mult 0-15, fb 0-7 (carrier: any byte, unused), ar sl dr rr 0-15,\n"
    "tl 0-63, eg am vib ksr con 0-1 (con 1 = FM), wave 0-3.\n";

}  // namespace

int main(int argc, char** argv) {
    // Done before any file is opened: a new file takes the lowest free descriptor and could
    // otherwise end up as standard output or error.
    xp::OpenClosedStandardDescriptors();
    if (xp::PrintedToolVersion(argc, argv, "xp_bnk_compile")) return 0;
    sound_tools::CompilerCommandLine line;
    // A returned status ends the program at once; without one, line holds the two paths and the
    // options.
    if (const auto status = sound_tools::ReadCompilerCommandLine(argc, argv, "xp_bnk_compile", kUsage, {"--builtin"},
                                                                 "INSTRUMENTS.txt and OUTPUT.bnk", line)) {
        return *status;
    }
    return sound_tools::CompileFile(line.input, line.output, [&](const std::string& text) {
        const sound_tools::InstrumentList list = sound_tools::ParseInstrumentList(text);
        // Both branches start from the same parsed list. The plain image is 28 + 42 bytes per
        // entry long, 238 for five entries; the built-in one is checked first and has a fixed
        // size.
        return line.has("--builtin") ? sound_tools::BuildBuiltinBankImage(list) : sound_tools::BuildBankImage(list);
    });
}
