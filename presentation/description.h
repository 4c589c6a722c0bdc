// The presentation as it declares itself to the host: the programs
// one after another on one virtual PC, booted once, at one DOS prompt. Its own
// options: `--programs` (the list) and `--content` (the scroller's set).
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/program_description.h"

namespace presentation {

// The content set the scroller shows in the presentation unless --content names another.
constexpr std::string_view kDefaultContent = "showcase";

// `programs`: those it may run, in the order of its default list.
host::ProgramDescription Description(std::span<const host::ProgramDescription> programs);

struct ProgramList {
    std::vector<host::ProgramInfo> programs;
    std::set<std::string_view> options;  // the own options of the programs listed
    std::string error;                   // one line when the list is refused; then `programs` is empty
};

// Names separated by commas, in any case; a program may come more than once
// (it is run again, as typing its name again would). Each is made with
// those of `values` that are its own options.
ProgramList ParseProgramList(std::string_view text, std::span<const host::ProgramDescription> programs,
                             const host::ProgramOptionValues& values = {});

// "intro,scroller,endpic": the default list, written out.
std::string DefaultProgramList(std::span<const host::ProgramDescription> programs);

}  // namespace presentation
