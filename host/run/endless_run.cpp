/*
 * Decides whether a headless run without a time limit is certain to wait for a key the script
 * never gives in time, and words the warning. Each program's awaited key is held against the
 * scripted presses; the first program that none can end supplies the text.
 */
#include "host/run/endless_run.h"

#include "lib/text/ascii.h"

namespace host {
namespace {

std::string KeyWords(std::uint8_t makeCode) {
    if (makeCode == 0) return "a key";
    return makeCode == 0x01 ? "Escape" : "its key";
}

// Whether some scripted key may end the program.
bool MayEnd(const AwaitedKey& awaited, const std::vector<ScriptedKey>& keys) {
    std::vector<double> presses;
    for (const ScriptedKey& key : keys) {
        if (awaited.makeCode == 0 || (key.makeCode == awaited.makeCode && !key.extended))
            presses.push_back(key.seconds);
    }
    // The earliest press, not the first listed, is held to firstSeconds: with limits 15 and 0.5,
    // presses at 8 and 3 sort to 3 and 8, and 8 passes the later limit.
    std::sort(presses.begin(), presses.end());
    for (std::size_t i = 0; i < presses.size(); ++i) {
        if (presses[i] >= (i == 0 ? awaited.firstSeconds : awaited.laterSeconds)) return true;
    }
    return false;
}

}  // namespace

std::string EndlessRunWarning(const std::vector<ProgramInfo>& programs, const HostOptions& options) {
    if (!options.headless || options.maxSeconds > 0 || options.toSeconds > 0) return {};
    for (const ProgramInfo& program : programs) {
        if (!program.awaitedKey || MayEnd(*program.awaitedKey, options.keys)) continue;
        const std::string name = xp::AsciiLower(program.dosName);
        return "this run cannot end: " + name + " waits for " + KeyWords(program.awaitedKey->makeCode) +
            ", and --keys gives none at a time it could take one; it runs on until stopped "
            "(Ctrl+C); --max-seconds or --to would end it";
    }
    return {};
}

}  // namespace host
