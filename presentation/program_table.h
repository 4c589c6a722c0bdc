// The issue's programs as the presentation knows them, and the list that
// `--programs` gives.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/program_info.h"

namespace presentation {

struct ProgramEntry {
    std::string_view name;  // as written in --programs, e.g. "intro"
    host::ProgramInfo program;
};

// In the order of the presentation, which is also its default list.
std::span<const ProgramEntry> IssuePrograms();

// "intro,endpic,...": the default list, written out.
std::string DefaultProgramList();

struct ProgramList {
    std::vector<host::ProgramInfo> programs;
    std::string error;  // one line when the list is refused; then `programs` is empty
};

// Names separated by commas, in any case; a program may come more than once
// (it is run again, as typing its name again would).
ProgramList ParseProgramList(std::string_view text, std::span<const ProgramEntry> table = IssuePrograms());

}  // namespace presentation
