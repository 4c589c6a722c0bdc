/*
 * Writes numbered PNG frames into an empty directory and gathers a table row for each in memory,
 * which finish() puts on disk. Check can be asked before a run without creating anything; the
 * constructor makes the directory and throws if it is unusable.
 */
#include "host/frames_directory.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "lib/files/output_file.h"
#include "lib/png/png_image.h"

namespace host {

std::string FramesDirectory::Refused(const std::filesystem::path& directory) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) return {};
    if (std::filesystem::directory_iterator(directory, error) == std::filesystem::directory_iterator()) return {};
    return directory.string() + ": is not empty (an earlier run's frames would stand among these); name an empty or new directory";
}

std::string FramesDirectory::Check(const std::filesystem::path& directory) {
    std::error_code error;
    const auto status = std::filesystem::status(directory, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status)) return directory.string() + ": is not a directory";
        // An existing directory is tested with the path of the table, the file that finish() will
        // write there.
        return xp::CheckOutputPath(directory / "frames.tsv");
    }
    // Missing: it is made at the start, in a parent that must be there.
    const std::string problem = xp::CheckOutputPath(directory);
    return problem;
}

FramesDirectory::FramesDirectory(std::filesystem::path directory, CaptureSize size)
    : directory_(std::move(directory)), size_(size) {
    std::error_code error;
    // Makes the last path component only, so a missing parent is an error; a directory that is
    // already there is not.
    std::filesystem::create_directory(directory_, error);
    if (error || !std::filesystem::is_directory(directory_, error)) {
        throw std::runtime_error(directory_.string() + ": cannot make the directory (" + error.message() + ")");
    }
    if (const std::string problem = Refused(directory_); !problem.empty()) throw std::runtime_error(problem);
}

void FramesDirectory::add(const pc::Vga& vga, pc::Nanoseconds time, std::span<const std::uint32_t> display) {
    char name[32];
    // Frame 0 becomes 000000.png; from 1000000 on the name simply grows, and 32 bytes hold even
    // the largest 64-bit count.
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(count_));
    const std::filesystem::path file = directory_ / name;
    if (size_ == CaptureSize::Native) {
        // The native size is drawn from the VGA here, so `display` is not read and may be empty,
        // as FrameTap passes it.
        WritePicture(vga, file, CaptureSize::Native, xp::png::FileMode::New);
    } else {
        xp::png::WritePixels(file, kScreenshotWidth, kScreenshotHeight, display, xp::png::FileMode::New);
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%02X", vga.biosMode());
    // The row and the count follow the picture's write: if that throws, the table names no file
    // that failed.
    table_ += std::to_string(count_) + "\t" + std::to_string(time) + "\t" + mode + "\t" + name + "\n";
    ++count_;
}

void FramesDirectory::finish() { xp::WriteOutputFile(directory_ / "frames.tsv", std::string_view(table_)); }

}  // namespace host
