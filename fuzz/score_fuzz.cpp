// xp_rol_compile's score compiler: any text is a song image or a CompileError.
#include <cstdint>
#include <string_view>

#include "tools/sound/rol_image.h"
#include "tools/sound/score.h"
#include "tools/sound/source_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const sound_tools::Score score =
            sound_tools::ParseScore(std::string_view(reinterpret_cast<const char*>(data), size));
        sound_tools::BuildRolImage(score);
    } catch (const sound_tools::CompileError&) {}
    return 0;
}
