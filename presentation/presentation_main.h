// The presentation's executable: the programs one after another on
// one virtual PC, booted once, at one DOS prompt.
#pragma once

#include <string>
#include <string_view>

namespace presentation {

// The content set the scroller shows in the presentation unless --content names another.
constexpr std::string_view kDefaultContent = "showcase";

std::string PresentationHelp(std::string_view name);

// Parses the host options and --programs, then runs the list; the exit
// status is that of the last program run (2 for a bad option).
int PresentationMain(int argc, char** argv);

}  // namespace presentation
