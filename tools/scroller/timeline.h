// When each script position enters the strip: the set run headless on a
// machine profile (the picture does not change the timing, so the built-in
// configuration's blocks stand for what the set leaves out).
#pragma once

#include <filesystem>
#include <ostream>
#include <string_view>

namespace xp::scroller_tool {

// Prints the machine's update rate, when the opening effects end, one line
// per label and per line of script.txt (the time its first drawn character
// enters the strip) and the length of one pass. Returns the exit status: 0,
// or 1 with the faults on err.
int PrintTimeline(const std::filesystem::path& sourceDir, std::string_view machine, std::ostream& out,
                  std::ostream& err);

}  // namespace xp::scroller_tool
