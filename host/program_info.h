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
    // Programs built from content sets: the program with the set that
    // `--content NAME|DIR` names, made before the machine starts. Throws an
    // exception whose what() is one line when the set cannot be used. Empty
    // when the program takes no content sets.
    std::function<ProgramRun(std::string_view content)> withContent{};
    // The same with `--watch` and `--start-at` (content empty: the
    // program's default set); used instead of withContent where set.
    struct ContentChoice {
        std::string_view content;
        bool watch = false;
        std::string_view startAt;
    };
    std::function<ProgramRun(const ContentChoice& choice)> withContentChoice{};
};

}  // namespace host
