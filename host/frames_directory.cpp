#include "host/frames_directory.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "lib/files/output_file.h"
#include "lib/png/png_image.h"

namespace host {

std::string FramesDirectory::Check(const std::filesystem::path& directory) {
    std::error_code error;
    const auto status = std::filesystem::status(directory, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status)) return directory.string() + ": is not a directory";
        return xp::CheckOutputPath(directory / "frames.tsv");
    }
    // Missing: it is made at the start, in a parent that must be there.
    const std::string problem = xp::CheckOutputPath(directory);
    return problem;
}

FramesDirectory::FramesDirectory(std::filesystem::path directory, CaptureSize size)
    : directory_(std::move(directory)), size_(size) {
    std::error_code error;
    std::filesystem::create_directory(directory_, error);
    if (error || !std::filesystem::is_directory(directory_)) {
        throw std::runtime_error(directory_.string() + ": cannot make the directory (" + error.message() + ")");
    }
}

void FramesDirectory::add(const PictureRef& picture, pc::Nanoseconds time, bool repeat) {
    char name[32];
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(count_));
    const std::filesystem::path file = directory_ / name;
    if (size_ == CaptureSize::Display) {
        if (!repeat || !displayValid_) {
            display_.resize(static_cast<std::size_t>(kScreenshotWidth) * kScreenshotHeight);
            ScalePicture(picture->rgbPicture(), kScreenshotWidth, kScreenshotHeight, display_);
            displayValid_ = true;
        }
        xp::png::WritePixels(file, kScreenshotWidth, kScreenshotHeight, display_);
    } else if (picture->indexed) {
        xp::png::IndexedImage image;
        IndexedPicture(*picture, image);
        xp::png::WriteIndexed(file, image);
    } else {
        xp::png::WritePixels(file, picture->width(), picture->height(), picture->rgbPixels());
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%02X", picture->mode);
    table_ += std::to_string(count_) + "\t" + std::to_string(time) + "\t" + mode + "\t" + name + "\n";
    ++count_;
}

void FramesDirectory::finish() { xp::WriteOutputFile(directory_ / "frames.tsv", std::string_view(table_)); }

}  // namespace host
