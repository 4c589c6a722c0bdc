/*
 * Gathers the files a run reads, each paired with a phrase saying what it is: settings files, then
 * content sets, then DOS files. The same file can appear more than once in the list.
 */
#include "host/run/run_inputs.h"

#include <system_error>

#include "lib/text/ascii.h"

namespace host {
namespace fs = std::filesystem;

std::vector<RunInput> RunInputs(const std::vector<ProgramInfo>& programs, const HostOptions& options,
                                const fs::path& runDirectory) {
    std::vector<RunInput> inputs;
    std::error_code error;
    for (const std::filesystem::path& file : options.settingsFiles) inputs.push_back({file, "the settings file"});
    for (const ProgramInfo& program : programs) {
        // A content set that is not a directory on disk, such as one given by name, adds nothing.
        if (program.content.empty() || !fs::is_directory(program.content, error)) continue;
        // Subdirectories are not entered; only regular files directly inside count.
        for (const fs::directory_entry& entry : fs::directory_iterator(program.content, error)) {
            if (entry.is_regular_file(error)) inputs.push_back({entry.path(), "a file of the content set"});
        }
    }
    // DOS matches names without regard to case: every spelling is the program's file.
    const fs::path directory = runDirectory.empty() ? fs::path(".") : runDirectory;
    for (const ProgramInfo& program : programs) {
        for (const std::string_view file : program.dosFiles) {
            // Listed under the program's own spelling even when no such file exists yet.
            inputs.push_back({directory / file, "a file " + std::string(program.dosName) + " reads", true});
        }
        if (program.dosFiles.empty()) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
            const std::string name = entry.path().filename().string();
            for (const std::string_view file : program.dosFiles) {
                // With STANDARD.BNK on disk and standard.bnk declared, this adds the spelling on
                // disk beside the declared one.
                if (xp::EqualIgnoringAsciiCase(name, file)) {
                    inputs.push_back({entry.path(), "a file " + std::string(program.dosName) + " reads"});
                }
            }
        }
    }
    return inputs;
}

}  // namespace host
