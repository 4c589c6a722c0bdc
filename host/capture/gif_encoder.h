// An animated GIF of palette pictures at their own size (mode 13h 320 x 200,
// text 720 x 400 in its 16 colours), looping.
//
// Every picture keeps its exact colours: the first picture's palette is the
// global colour table, and a picture whose palette differs from it carries a
// local table of its own, so colour cycling and fades stay as they were. A
// picture is stored as the rectangle that changed since the one before it
// (left in place); a repeat only lengthens the picture before it.
//
// Delays: GIF counts in 1/100 s. Picture n starts at n refresh periods,
// rounded to the nearest 1/100 s, and its delay runs to the next stored
// picture's start, so the rounding never adds up (on average exactly 70.086
// pictures a second). Browsers show a delay under 2/100 s as 1/10 s, so a
// stored picture lasts at least 2/100 s: a new picture that comes sooner
// replaces the one waiting, which is then never shown (at 70 Hz, where every
// refresh brings a new picture, two in three are stored: 47 a second). The
// last picture too lasts 2/100 s at least, which may make the whole 1/100 s
// longer than the run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/capture/video_encoder_module.h"
#include "lib/files/output_file.h"

namespace host {

class GifEncoder final : public VideoEncoder {
public:
    // Throws std::runtime_error naming the file.
    GifEncoder(const std::filesystem::path& path, int width, int height);

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool takesPalettePictures() const override { return true; }
    void addFrame(std::span<const std::uint32_t> pixels) override;  // refused: palette pictures only
    void addPicture(const PalettePicture& picture) override;
    void addAudio(std::span<const std::int16_t>) override {}  // GIF has no sound
    void finish() override;
    std::uint64_t frames() const override { return frames_; }

    // The start of picture n in 1/100 s, rounded to the nearest.
    static std::int64_t StartCentiseconds(std::uint64_t n);
    static constexpr int kShortestDelay = 2;

private:
    struct Picture {
        std::vector<std::uint8_t> indexes;
        std::array<std::uint32_t, 256> colours{};
        int colourCount = 0;
    };
    void writeWaiting(std::int64_t endCentiseconds);
    void writeColourTable(const Picture& picture);
    static bool SamePalette(const Picture& a, const Picture& b);

    xp::OutputFile file_;
    int width_, height_;
    std::uint64_t frames_ = 0;
    Picture global_;   // the global colour table's colours
    Picture shown_;    // what the GIF shows after its last stored picture
    Picture waiting_;  // the picture not yet stored
    bool anyShown_ = false, anyWaiting_ = false;
    std::int64_t waitingStart_ = 0;    // in 1/100 s
    std::vector<std::uint8_t> bytes_;  // one stored picture, reused
    bool finished_ = false;
};

}  // namespace host
