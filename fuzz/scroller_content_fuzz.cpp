// A content set from outside bytes, as the loader takes it, and, when every
// block is accepted, the whole program run on it for a few seconds. Input:
// records of a block number byte, a 16-bit little-endian length and the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "pc/machine.h"
#include "pc/types.h"
#include "scroller/content_check.h"
#include "scroller/data/content_sets.h"
#include "scroller/scroller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto content = std::make_unique<scroller::Content>(scroller::BuiltinContent());
    std::span<const std::uint8_t> in(data, size);
    while (in.size() >= 3) {
        const scroller::Block block = scroller::kBlocks[in[0] % scroller::kBlocks.size()];
        const std::size_t length = std::min<std::size_t>(in[1] | (in[2] << 8), in.size() - 3);
        const std::span<const std::uint8_t> bytes = in.subspan(3, length);
        in = in.subspan(3 + length);
        try {
            scroller::ReplaceBlock(*content, block, bytes, "fuzz");
        } catch (const scroller::ContentError&) {
            return 0;  // refused before anything runs
        }
        (void)scroller::FindDrawnCommands(content->script);
    }
    pc::Machine machine;
    machine.powerOn();
    machine.setTimeLimit(8 * pc::kNanosecondsPerSecond);
    try {
        scroller::Run(machine, *content);
    } catch (const pc::PowerOff&) {
    } catch (const pc::ProgramExit&) {}
    return 0;
}
