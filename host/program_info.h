// What the host needs to know of a program to run it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
class ShownWords;
}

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
    // Programs that draw text as pictures: `run`, telling the words its
    // picture shows (pc/shown_words.h), and the same for a content set (as
    // withContent). Empty for the others.
    ProgramRunTellingWords runTellingWords{};
    std::function<ProgramRunTellingWords(std::string_view content)> withContentTellingWords{};
    std::optional<AwaitedKey> awaitedKey{};
    // The files the program opens in the run's DOS directory (any case).
    std::vector<std::string_view> dosFiles{};
};

}  // namespace host
