// The scroller's interpreter and glyph drawing over any script the loader
// takes: the input is the script block (zero-filled), run for a number of
// frames on the machine. (A script the loader refuses may keep the
// interpreter reading commands round the block for ever, as the format
// allows no such script.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/types.h"
#include "scroller/colour_cycling.h"
#include "scroller/content.h"
#include "scroller/content_check.h"
#include "scroller/scroll.h"
#include "scroller/scroller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!scroller::BlockFault(scroller::Block::kScript, {data, size}).empty()) return 0;
    auto content = std::make_unique<scroller::Content>();
    content->config = scroller::BuiltinEngineConfig();
    std::copy_n(data, std::min(size, content->script.size()), content->script.begin());
    pc::Machine machine;
    machine.powerOn();
    machine.setTimeLimit(60 * pc::kNanosecondsPerSecond);  // an [Sw] may hold the frame loop
    try {
        machine.biosVideo().setVideoMode(0x13);
        auto engine = std::make_unique<scroller::Scroller>(machine, *content);
        scroller::FontSetup(*engine);
        for (int frame = 0; frame < 64; ++frame) {
            scroller::CycleColours(*engine);
            scroller::ScrollStep(*engine);
            scroller::WaveStep(*engine);
            scroller::DrawStrip(*engine);
        }
    } catch (const pc::PowerOff&) {}
    return 0;
}
