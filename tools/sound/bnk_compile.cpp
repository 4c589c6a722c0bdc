// xp_bnk_compile [--builtin] INSTRUMENTS.txt OUTPUT.bnk
// Compiles an instrument list into a BNK 1.0 bank file.
#include "tools/sound/bnk_image.h"
#include "tools/sound/builtin_bank.h"
#include "tools/sound/instrument_list.h"
#include "tools/sound/source_text.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: xp_bnk_compile [--builtin] INSTRUMENTS.txt OUTPUT.bnk\n"
    "Compiles an instrument list into a BNK 1.0 instrument bank.\n"
    "  --builtin  check the layout of the intro's built-in bank (192 entries, 176 in use,\n"
    "             ABASS1 at index 0, the song's instruments at their indices) and pad\n"
    "             the image to its 8,096-byte area\n"
    "The list's format is described at the top of the intro's instruments.txt.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool builtin = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--builtin") {
            builtin = true;
        } else if (arg.starts_with("-")) {
            std::cerr << "xp_bnk_compile: unknown option " << arg << " (see --help)\n";
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        std::cerr << "xp_bnk_compile: expected INSTRUMENTS.txt and OUTPUT.bnk (see --help)\n";
        return 2;
    }
    const std::string& input = files[0];
    const std::string& output = files[1];
    std::vector<std::uint8_t> image;
    try {
        const sound_tools::InstrumentList list = sound_tools::ParseInstrumentList(sound_tools::ReadTextFile(input));
        image = builtin ? sound_tools::BuildBuiltinBankImage(list) : sound_tools::BuildBankImage(list);
    } catch (const sound_tools::CompileError& error) {
        std::cerr << sound_tools::FormatError(input, error) << "\n";
        return 1;
    }
    try {
        sound_tools::WriteFileAtomically(output, image);
    } catch (const sound_tools::CompileError& error) {
        std::cerr << sound_tools::FormatError(output, error) << "\n";
        return 1;
    }
    return 0;
}
