// --frames DIR: every displayed frame as a PNG in DIR (000000.png, ...) and,
// at the end, frames.tsv beside them: one line per frame, "frame", "time_ns",
// "mode", "file" as its header. frames.tsv is written last, through the
// output writer, so a directory without it holds a run that did not finish.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/screenshot.h"
#include "pc/types.h"
#include "pc/vga.h"

namespace host {

class FramesDirectory {
public:
    // Why DIR is refused outright: it holds files already (an earlier run's
    // frames would mix with these). Empty when it is missing or empty.
    static std::string Refused(const std::filesystem::path& directory);
    // What makes DIR unusable before the run (a file in its place, its parent
    // missing or unwritable); empty when none.
    static std::string Check(const std::filesystem::path& directory);

    // Creates DIR when it is missing; it must be empty. Each frame is a new file there, never written through a
    // link. Throws std::runtime_error naming it.
    FramesDirectory(std::filesystem::path directory, CaptureSize size);

    // The picture the display shows now, which is frame `frameCount()`.
    // `display` is the 1280 x 960 picture when the size is the default.
    void add(const pc::Vga& vga, pc::Nanoseconds time, std::span<const std::uint32_t> display);
    void finish();  // writes frames.tsv; throws

    std::uint64_t frameCount() const { return count_; }
    CaptureSize size() const { return size_; }

private:
    std::filesystem::path directory_;
    CaptureSize size_;
    std::uint64_t count_ = 0;
    std::string table_ = "frame\ttime_ns\tmode\tfile\n";
};

}  // namespace host
