/*
 * Builds the program to test from chosen option values by passing them to the description's `make`
 * and taking the first result. Empty or false choices add no map entry, so those options count as
 * not given.
 */
#include "scroller/studio_test_support.h"

#include <string>

#include "scroller/studio_program.h"

namespace scroller::testing {

host::ProgramInfo Studio(const host::ProgramOptionValues& values) {
    return ScrollerStudioDescription().make(values).at(0);
}

host::ProgramOptionValues StudioChoice(std::string_view content, bool watch, std::string_view startAt) {
    host::ProgramOptionValues values;
    if (!content.empty()) values["content"] = std::string(content);
    if (watch) values["watch"] = "true";
    if (!startAt.empty()) values["start-at"] = std::string(startAt);
    return values;
}

}  // namespace scroller::testing
