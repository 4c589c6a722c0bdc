// What the host needs to know of a program to run it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
class ShownWords;
}  // namespace pc

namespace host {

// The key a program waits for before it can end, where it waits for one,
// as the profiles of this set run it (for a warning when the scripted keys
// can never end a headless run). makeCode 0: any key. The first such press
// can end the program no sooner than `firstSeconds` into the run, a later
// one no sooner than `laterSeconds`; earlier ones end an earlier part or are
// lost.
struct AwaitedKey {
    std::uint8_t makeCode = 0;
    double firstSeconds = 0;
    double laterSeconds = 0;
};

// The program's entry: runs it on a powered-on machine until DOS terminate.
using ProgramRun = std::function<void(pc::Machine& machine)>;
using ProgramRunTellingWords = std::function<void(pc::Machine& machine, pc::ShownWords& words)>;

struct ProgramInfo {
    std::string_view dosName;  // typed at the DOS prompt, e.g. "ENDPIC"
    ProgramRun run{};
    // Programs that draw text as pictures: `run`, telling the words its
    // picture shows (pc/shown_words.h). Empty for the others.
    ProgramRunTellingWords runTellingWords{};
    std::optional<AwaitedKey> awaitedKey{};
    // The files the program opens in the run's DOS directory (any case).
    std::vector<std::string_view> dosFiles{};
    // The content set the program was given, by name or directory (empty:
    // none): a directory's files are inputs of the run.
    std::filesystem::path content{};
};

}  // namespace host
