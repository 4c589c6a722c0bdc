// What the host needs to know of a program to run it.
#pragma once

#include <functional>
#include <string_view>

namespace pc {
class Machine;
}

namespace host {

// The program's entry: runs it on a powered-on machine until DOS terminate.
using ProgramRun = std::function<void(pc::Machine& machine)>;

struct ProgramInfo {
    std::string_view dosName;  // typed at the DOS prompt, e.g. "ENDPIC"
    ProgramRun run;
};

}  // namespace host
