/*
 * Writes the shell's prompt and command lines through the BIOS teletype and compares the vector
 * table before and after a program. promptStands_ keeps a prompt from being written twice until a
 * command is typed, and booted_ holds back the line break before the first one. The vector check
 * compares with the copy made when the program starts, so startProgram has to come first.
 */
#include "pc/dos_shell.h"

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/text_console.h"

namespace pc {

DosShell::DosShell(Machine& machine) : machine_(machine) {}

void DosShell::writePrompt() {
    if (promptStands_) return;
    BiosVideo& bios = machine_.biosVideo();
    if (!booted_) {
        bios.teletype('\r');
        bios.teletype('\n');
    }
    for (const char c : std::string_view("C:\\>")) bios.teletype(c);
    promptStands_ = true;
}

void DosShell::typeCommand(std::string_view name) {
    writePrompt();
    BiosVideo& bios = machine_.biosVideo();
    for (const char c : name) bios.teletype(c);
    bios.teletype('\r');
    bios.teletype('\n');
    promptStands_ = false;
}

void DosShell::startProgram() {
    machine_.console().startProgram();
    for (int n = 0; n < 256; ++n) vectors_[n] = machine_.memory().vector(static_cast<std::uint8_t>(n));
    booted_ = false;
}

std::vector<VectorChange> DosShell::changedVectors() const {
    std::vector<VectorChange> changed;
    for (int n = 0; n < 256; ++n) {
        const FarPtr now = machine_.memory().vector(static_cast<std::uint8_t>(n));
        if (now != vectors_[n]) changed.push_back({static_cast<std::uint8_t>(n), vectors_[n], now});
    }
    return changed;
}

bool DosShell::waitAtPrompt() {
    constexpr Nanoseconds kIdleStepNs = 1'000'000;
    try {
        BiosKeyboard& keys = machine_.biosKeyboard();
        while (keys.keyAvailable()) keys.readKey();
        // Leftover keys are drained before this, so only a later key ends the wait; that key stays
        // unread for the caller.
        writePrompt();
        while (!keys.keyAvailable()) machine_.advanceTo(machine_.now() + kIdleStepNs);
        return true;
    } catch (const PowerOff&) {
        return false;
    }
}

}  // namespace pc
