// What the browser page asks for when it starts a run: a program by name and
// host options, one per line ("--machine=486dx2-66"), which the page makes
// from its URL parameters. The options are the command line's that a page
// run honours (machine, sound, FM core, keys, time limit, content set); any
// other one, a line with a control character and an unknown program are
// refused with one line. Program names are taken in any case.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/program_info.h"
#include "host/session.h"

namespace host {

// One entry of the page's choice: a program, or several run one after
// another on one machine (the presentation).
struct WebProgram {
    std::string_view name;  // as the page and its URL name it, e.g. "intro"
    std::vector<ProgramInfo> programs;
    bool promptAtEnd = false;  // DOS's prompt written as soon as the last one ends
};

struct PageStart {
    std::vector<ProgramInfo> programs;  // with the content set chosen, when one was
    SessionOptions session;
    std::string error;  // one line; empty when the run can start
};

PageStart ParsePageStart(std::span<const WebProgram> programs, std::string_view name, std::string_view optionLines);

}  // namespace host
