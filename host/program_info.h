// What the host needs to know of a program to run it.
#pragma once

#include <string_view>

namespace pc {
class Machine;
}

namespace host {

struct ProgramInfo {
    std::string_view dosName;  // typed at the DOS prompt, e.g. "ENDPIC"
    void (*run)(pc::Machine& machine) = nullptr;
};

}  // namespace host
