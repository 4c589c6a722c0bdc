// A run that takes up its sources again whenever they are saved: the
// directory is rebuilt in memory and the run goes on with the new content at
// the script position whose character is entering the strip, with the
// picture, palette, slots and font as a fresh run has them when it reaches
// that position. A build that fails keeps the last good content running and
// shows its first line over the picture (all of it on stderr).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "scroller/content_resolution.h"

namespace pc {
class Machine;
}

namespace scroller {

void RunLive(pc::Machine& machine, const std::filesystem::path& sources, ResolvedContent first,
             std::optional<std::uint16_t> startIndex);

}  // namespace scroller
