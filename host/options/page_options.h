// What the browser page asks for when it starts a run: a program by name and
// options, one per line ("--machine=486dx2-66"), which the page makes from
// its URL parameters. The options are the command line's that a page run
// honours (machine, sound, FM core, keys, time limit, content set: the
// program's own); any other one, a line with a control character and an
// unknown program are refused with one line. Program names are taken in any case.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/program_description.h"
#include "host/run/session.h"

namespace host {

struct PageStart {
    std::vector<ProgramInfo> programs;  // as the program's own options made them
    SessionOptions session;
    std::string error;  // one line; empty when the run can start
};

// `programs`: the page's choice, by name as the page and its URL name them
// ("intro"); the presentation runs several one after another on one machine.
PageStart ParsePageStart(std::span<const ProgramDescription> programs, std::string_view name,
                         std::string_view optionLines);

}  // namespace host
