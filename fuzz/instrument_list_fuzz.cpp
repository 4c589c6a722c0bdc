// xp_bnk_compile's instrument-list compiler: any text is a bank image or a
// CompileError, and the image's name list scans to its end.
#include <cstdint>
#include <string_view>

#include "tools/sound/bnk_image.h"
#include "tools/sound/instrument_list.h"
#include "tools/sound/source_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const sound_tools::InstrumentList list =
            sound_tools::ParseInstrumentList(std::string_view(reinterpret_cast<const char*>(data), size));
        const std::vector<std::uint8_t> image = sound_tools::BuildBankImage(list);
        sound_tools::ScanNameList(image);
    } catch (const sound_tools::CompileError&) {}
    return 0;
}
