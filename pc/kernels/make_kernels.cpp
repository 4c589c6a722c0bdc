// make_kernels STEP_OUT VOICE_OUT: writes the sound devices' constant tables
// (pc/band_limited_kernel.h) as the build embeds them.
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>

#include "lib/files/output_file.h"
#include "pc/band_limited_kernel.h"

namespace {

template <typename Table>
void Write(const char* file, const Table& table) {
    xp::WriteOutputFile(file, std::span(reinterpret_cast<const std::uint8_t*>(table.data()), sizeof table));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        std::fprintf(help ? stdout : stderr,
                     "usage: make_kernels STEP_OUT VOICE_OUT\n"
                     "Writes the band-limited step's and the Sound Blaster's tables, their floats row by row.\n");
        return help ? 0 : 2;
    }
    try {
        Write(argv[1], pc::ComputeStepKernel());
        Write(argv[2], pc::ComputeVoiceKernel());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_kernels: %s\n", e.what());
        return 1;
    }
    return 0;
}
