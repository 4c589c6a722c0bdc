/*
 * Builds a flat list of paths with a label for each, from the options first and then program by
 * program. A program's DOS names are listed as given, then its directory is scanned for entries
 * that match them in any spelling. A directory that cannot be opened yields no entries instead of
 * an exception.
 */
#include "host/run_inputs.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace host {
namespace fs = std::filesystem;
namespace {

// The four-iterator form of std::equal also compares lengths, so a name never matches a mere
// prefix of another. The casts matter because std::tolower is undefined for negative char values.
bool SameNameNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::vector<RunInput> RunInputs(const std::vector<ProgramInfo>& programs, const HostOptions& options,
                                const fs::path& runDirectory) {
    std::vector<RunInput> inputs;
    std::error_code error;
    if (!options.settingsFile.empty()) inputs.push_back({options.settingsFile, "the settings file"});
    const bool takesContent = std::ranges::any_of(programs, [](const ProgramInfo& p) { return bool(p.withContent); });
    if (takesContent && !options.content.empty() && fs::is_directory(options.content, error)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(options.content, error)) {
            if (entry.is_regular_file(error)) inputs.push_back({entry.path(), "a file of the content set"});
        }
    }
    // DOS matches names without regard to case: every spelling is the program's file.
    const fs::path directory = runDirectory.empty() ? fs::path(".") : runDirectory;
    for (const ProgramInfo& program : programs) {
        for (const std::string_view file : program.dosFiles) {
            // Listed even when no such file exists yet, since an output could create it.
            inputs.push_back({directory / file, "a file " + std::string(program.dosName) + " reads", true});
        }
        if (program.dosFiles.empty()) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
            const std::string name = entry.path().filename().string();
            for (const std::string_view file : program.dosFiles) {
                if (SameNameNoCase(name, file)) {
                    // A file spelled exactly as listed appears twice, here and above.
                    inputs.push_back({entry.path(), "a file " + std::string(program.dosName) + " reads"});
                }
            }
        }
    }
    return inputs;
}

}  // namespace host
