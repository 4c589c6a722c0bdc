// make_kernels STEP_OUT.cpp VOICE_OUT.cpp: writes the sound devices' constant
// tables (pc/band_limited_kernel.h) as C++ sources, each float in hexadecimal,
// exactly as computed.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "lib/files/output_file.h"
#include "pc/band_limited_kernel.h"

namespace {

// Gathers the whole source in one string and writes it with a single call, so nothing reaches the
// file until every row is formatted.
template <typename Table>
void Write(const char* file, const Table& table, const char* type, const char* name) {
    std::string text =
        "// Computed by make_kernels when the project was built.\n#include \"pc/band_limited_kernel.h\"\n\n";
    text += "namespace pc {\n\nconstinit const " + std::string(type) + " " + name + " = {{\n";
    char number[32];
    for (const auto& row : table) {
        text += "    {{";
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The cast to double is exact and %a prints every bit of it, so the literal reads back
            // as the same float. The longest finite entry, ", -0x1.fffffep+127f", has 19
            // characters and fits in number.
            std::snprintf(number, sizeof number, "%s%af", i == 0 ? "" : ", ", static_cast<double>(row[i]));
            text += number;
        }
        text += "}},\n";
    }
    text += "}};\n\n}  // namespace pc\n";
    xp::WriteOutputFile(file, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        std::fprintf(help ? stdout : stderr,
                     "usage: make_kernels STEP_OUT.cpp VOICE_OUT.cpp\n"
                     "Writes the band-limited step's and the Sound Blaster's tables as C++ sources.\n");
        return help ? 0 : 2;
    }
    try {
        // The first file is already written when the second table is computed, so exit code 1 can
        // leave a new step file without a matching voice file.
        Write(argv[1], pc::ComputeStepKernel(), "StepKernel", "BuiltStepKernel");
        Write(argv[2], pc::ComputeVoiceKernel(), "VoiceKernel", "BuiltVoiceKernel");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_kernels: %s\n", e.what());
        return 1;
    }
    return 0;
}
