// Descriptors 0, 1 and 2 made valid before anything else opens a file: a
// program started with one of them closed would otherwise get it for the
// first file it opens, and its messages would land inside that file.
#pragma once

namespace xp {

// Opens /dev/null in the place of each of 0-2 that is closed.
void OpenClosedStandardDescriptors();

}  // namespace xp
