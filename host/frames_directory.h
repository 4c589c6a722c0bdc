// --frames DIR: every displayed frame as a PNG in DIR (000000.png, ...) and,
// at the end, frames.tsv beside them: one line per frame, "frame", "time_ns",
// "mode", "file" as its header. frames.tsv is written last, through the
// output writer, so a directory without it holds a run that did not finish.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/captured_picture.h"
#include "host/screenshot.h"
#include "pc/types.h"
#include "pc/vga.h"

namespace host {

class FramesDirectory {
public:
    // What makes DIR unusable before the run (a file in its place, its parent
    // missing or unwritable); empty when none.
    static std::string Check(const std::filesystem::path& directory);

    // Creates DIR when it is missing. Throws std::runtime_error naming it.
    FramesDirectory(std::filesystem::path directory, CaptureSize size);

    // The picture shown at `time`, which is frame `frameCount()`; `repeat`:
    // the same as the one before.
    void add(const PictureRef& picture, pc::Nanoseconds time, bool repeat);
    void finish();  // writes frames.tsv; throws

    std::uint64_t frameCount() const { return count_; }
    CaptureSize size() const { return size_; }

private:
    std::filesystem::path directory_;
    CaptureSize size_;
    std::uint64_t count_ = 0;
    std::string table_ = "frame\ttime_ns\tmode\tfile\n";
    std::vector<std::uint32_t> display_;  // the last picture at 1280 x 960
    bool displayValid_ = false;
};

}  // namespace host
