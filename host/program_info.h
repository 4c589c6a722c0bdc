// What the host needs to know of a program to run it.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
}

namespace host {

// The program's entry: runs it on a powered-on machine until DOS terminate.
using ProgramRun = std::function<void(pc::Machine& machine)>;

struct ProgramInfo {
    std::string_view dosName;  // typed at the DOS prompt, e.g. "ENDPIC"
    ProgramRun run;
    // Programs built from content sets: the program with the set that
    // `--content NAME|DIR` names, made before the machine starts. Throws an
    // exception whose what() is one line when the set cannot be used. Empty
    // when the program takes no content sets.
    std::function<ProgramRun(std::string_view content)> withContent{};
    // The files the program opens in the run's DOS directory (any case).
    std::vector<std::string_view> dosFiles{};
};

}  // namespace host
