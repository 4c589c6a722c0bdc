// The DOS shell's part of a run: its prompt, the command line the user
// types at it, the check that a program gave back every interrupt vector it
// took, and the prompt after a program, where the shell waits for the next
// keystroke it would read.
//
//   shell.typeCommand("INTRO");   C:\>INTRO and Enter, echoed through the BIOS
//   shell.startProgram();         the vectors as they stand now are kept
//   ... the program runs, terminates ...
//   shell.changedVectors();       those not back as they were
//   shell.waitAtPrompt();         C:\> below what it left, until a key
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/types.h"

namespace pc {

class Machine;

// An interrupt vector that is not back as it was when the program started.
struct VectorChange {
    std::uint8_t vector = 0;
    FarPtr before, after;
};

class DosShell {
public:
    explicit DosShell(Machine& machine);

    // The prompt: at the top of the screen after the boot, on a new line
    // below what a program left after one. Once a program has ended, at
    // most once until the next command.
    void writePrompt();
    // The prompt (unless it stands), the program's name and Enter.
    void typeCommand(std::string_view name);
    // The program starts now: the console takes its colour from the prompt
    // line, and the vectors are kept for the check.
    void startProgram();
    // After the program has terminated.
    std::vector<VectorChange> changedVectors() const;

    // After a program, as DOS would: keys it left unread go to the shell's
    // command line, the prompt stands below what it left, and virtual time
    // goes on until a keystroke DOS would read arrives (Shift, Ctrl or Alt
    // alone, or a combination only the enhanced BIOS functions know, such
    // as Alt+Tab, is none). False when the machine was powered off first.
    bool waitAtPrompt();

private:
    Machine& machine_;
    bool booted_ = true;  // no program has run yet: the prompt goes at the top
    bool promptStands_ = false;
    std::array<FarPtr, 256> vectors_{};
};

}  // namespace pc
