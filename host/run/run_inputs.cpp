#include "host/run/run_inputs.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace host {
namespace fs = std::filesystem;
namespace {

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
    for (const std::filesystem::path& file : options.settingsFiles) inputs.push_back({file, "the settings file"});
    // A program's content set given as a directory (the scroller's --content).
    const auto content = options.programOptions.find("content");
    if (content != options.programOptions.end() && fs::is_directory(content->second, error)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(content->second, error)) {
            if (entry.is_regular_file(error)) inputs.push_back({entry.path(), "a file of the content set"});
        }
    }
    // DOS matches names without regard to case: every spelling is the program's file.
    const fs::path directory = runDirectory.empty() ? fs::path(".") : runDirectory;
    for (const ProgramInfo& program : programs) {
        for (const std::string_view file : program.dosFiles) {
            inputs.push_back({directory / file, "a file " + std::string(program.dosName) + " reads", true});
        }
        if (program.dosFiles.empty()) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
            const std::string name = entry.path().filename().string();
            for (const std::string_view file : program.dosFiles) {
                if (SameNameNoCase(name, file)) {
                    inputs.push_back({entry.path(), "a file " + std::string(program.dosName) + " reads"});
                }
            }
        }
    }
    return inputs;
}

}  // namespace host
