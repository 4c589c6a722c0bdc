/*
 * Maps core names to enum values and back and builds the chosen emulator; a new core needs an
 * entry in the name lookup's loop and in both switches.
 */
#include "pc/opl_core.h"

namespace pc {

// Defined in each core's own file, which keeps the libadplug headers out of this one.
std::unique_ptr<OplEmulator> MakeNukedEmulator(int sampleRate);
std::unique_ptr<OplEmulator> MakeWoodyEmulator(int sampleRate);
std::unique_ptr<OplEmulator> MakeMameEmulator(int sampleRate);

std::optional<OplCore> OplCoreNamed(std::string_view name) {
    for (OplCore core : {OplCore::Nuked, OplCore::Woody, OplCore::Mame}) {
        // Case counts: "nuked" matches, "Nuked" ends in nullopt.
        if (name == OplCoreName(core)) return core;
    }
    return std::nullopt;
}

std::string_view OplCoreName(OplCore core) {
    switch (core) {
        case OplCore::Nuked:
            return "nuked";
        case OplCore::Woody:
            return "woody";
        case OplCore::Mame:
            return "mame";
    }
    return {};
}

std::unique_ptr<OplEmulator> MakeOplEmulator(OplCore core, int sampleRate) {
    switch (core) {
        case OplCore::Nuked:
            return MakeNukedEmulator(sampleRate);
        case OplCore::Woody:
            return MakeWoodyEmulator(sampleRate);
        case OplCore::Mame:
            return MakeMameEmulator(sampleRate);
    }
    // Reached only with a value outside the enumerators.
    return nullptr;
}

}  // namespace pc
