// make_step_kernel OUT: writes the band-limited step's table
// (pc/band_limited_kernel.h) as the build embeds it.
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>

#include "lib/files/output_file.h"
#include "pc/band_limited_kernel.h"

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is compared only when it exists. Inside the branch
    // argc == 2 can only mean --help, which goes to stdout with exit code 0.
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc == 2 ? stdout : stderr, "usage: make_step_kernel OUT\n"
                                                  "Writes the band-limited step's table, its floats row by row.\n");
        return argc == 2 ? 0 : 2;
    }
    try {
        const pc::StepKernel kernel = pc::ComputeStepKernel();
        // The floats go out as they lie in memory, in the host's byte order and with no header, so
        // a reader must share that layout.
        xp::WriteOutputFile(argv[1], std::span(reinterpret_cast<const std::uint8_t*>(kernel.data()), sizeof kernel));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_step_kernel: %s\n", e.what());
        return 1;
    }
    return 0;
}
