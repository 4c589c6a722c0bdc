// The files a run reads, so that no output of the run replaces one: the
// settings file, the files of a content directory and the files the programs
// open in the run's DOS directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/program_info.h"

namespace host {

struct RunInput {
    std::filesystem::path file;
    std::string what;  // "the settings file", for messages
    // A name DOS would find in any case: an output of that name, in any
    // case, would be read in its place.
    bool anyCase = false;
};

// Those that exist now, and the names of the programs' DOS files. `runDirectory`: the DOS current directory (empty: the
// working directory).
std::vector<RunInput> RunInputs(const std::vector<ProgramInfo>& programs, const HostOptions& options,
                                const std::filesystem::path& runDirectory);

}  // namespace host
