// The FM register writes of a stretch of a run as a capture of their own: the
// registers that stood non-zero at its start, written at its start (key-on
// and rhythm registers last, so notes sound with their instruments), then the
// writes within it; times from the start of the stretch. A stretch from 0 is
// the capture as it was made.
#pragma once

#include <span>
#include <vector>

#include "host/capture_range.h"
#include "pc/machine.h"
#include "pc/opl.h"

namespace host {

std::vector<pc::OplWrite> SliceOplWrites(std::span<const pc::OplWrite> writes, CaptureRange range);

// What the machine's FM chip kept of its writes; none on a machine without one.
inline std::span<const pc::OplWrite> CapturedOplWrites(pc::Machine& machine) {
    return machine.opl() != nullptr ? machine.opl()->capturedWrites() : std::span<const pc::OplWrite>{};
}

}  // namespace host
