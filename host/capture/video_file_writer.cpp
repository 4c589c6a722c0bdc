/*
 * Chooses an encoder by the file's extension and passes pictures, sound and subtitles on to it. An
 * .mkv or .mp4 has one encoder, opened in the constructor, while .avi and .gif open theirs at the
 * first picture and again when the picture size changes, so that encoders_, files_ and soundFrom_
 * grow together. The encoder module is loaded on first need and .gif does without it. Callers ask
 * takesPalettePictures() to choose between addPicture() and addFrame(), and call finish() last.
 */
#include "host/capture/video_file_writer.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/capture/gif_encoder.h"
#include "host/capture/module_loader.h"
#include "lib/text/ascii.h"

namespace host {
namespace {

// Loaded once, kept for the process's life.
struct EncoderModule {
    OpenVideoEncoderFunction open = nullptr;
    OpenVideoEncoderFunction openWithSubtitles = nullptr;
    OpenPaletteEncoderFunction openPalette = nullptr;
};

// The load is tried once. A failure stays in `problem`, and each later call throws the same text
// without trying again.
const EncoderModule& LoadEncoderModule() {
    static std::once_flag once;
    static EncoderModule module;
    static std::string problem;
    std::call_once(once, [] {
        void* loaded = LoadModule("xp_video.so", problem);
        if (loaded == nullptr) {
            problem = "the video encoder: " + problem;
            return;
        }
        module.open = reinterpret_cast<OpenVideoEncoderFunction>(::dlsym(loaded, kOpenVideoEncoder));
        module.openWithSubtitles =
            reinterpret_cast<OpenVideoEncoderFunction>(::dlsym(loaded, kOpenVideoEncoderWithSubtitles));
        module.openPalette = reinterpret_cast<OpenPaletteEncoderFunction>(::dlsym(loaded, kOpenPaletteEncoder));
        if (module.open == nullptr || module.openWithSubtitles == nullptr || module.openPalette == nullptr) {
            // One missing entry point clears all three, so the single test of `open` below is
            // enough for every caller.
            module = {};
            problem = "xp_video.so: not the video encoder module";
        }
    });
    if (module.open == nullptr) throw std::runtime_error(problem);
    return module;
}

std::string Extension(const std::filesystem::path& path) { return xp::AsciiLower(path.extension().string()); }

// NAME.ext, NAME-2.ext, NAME-3.ext, ...
std::filesystem::path SegmentPath(const std::filesystem::path& path, std::size_t index) {
    // The index is the number of files opened before: run.avi has index 0, and index 1 gives
    // run-2.avi.
    if (index == 0) return path;
    std::filesystem::path name = path;
    name.replace_filename(path.stem().string() + "-" + std::to_string(index + 1) + path.extension().string());
    return name;
}

}  // namespace

bool VideoWriter::KnownExtension(const std::filesystem::path& path) {
    const std::string extension = Extension(path);
    return extension == ".mkv" || extension == ".mp4" || extension == ".avi" || extension == ".gif";
}

VideoWriter::VideoWriter(const std::filesystem::path& path, CaptureSize size, bool subtitles) : path_(path) {
    const std::string extension = Extension(path);
    palette_ = extension == ".avi" || extension == ".gif";
    if (extension == ".avi") {
        LoadEncoderModule();  // a missing module is found now, not at the first picture
    } else if (!palette_) {
        const EncoderModule& module = LoadEncoderModule();
        encoders_.emplace_back((subtitles ? module.openWithSubtitles : module.open)(path, size));
        files_.push_back(path);
    }
}

VideoWriter::~VideoWriter() = default;

// Zero for a palette video before its first picture, when no encoder is open yet.
int VideoWriter::width() const { return encoders_.empty() ? 0 : encoders_.back()->width(); }
int VideoWriter::height() const { return encoders_.empty() ? 0 : encoders_.back()->height(); }

std::uint64_t VideoWriter::frames() const {
    std::uint64_t frames = 0;
    for (const auto& encoder : encoders_) frames += encoder->frames();
    return frames;
}

std::vector<std::filesystem::path> VideoWriter::files() const { return files_; }

// Relies on the encoder the constructor opened for .mkv and .mp4; a palette video may have none,
// so its pictures go through addPicture().
void VideoWriter::addFrame(std::span<const std::uint32_t> pixels) { encoders_.back()->addFrame(pixels); }

void VideoWriter::addPicture(const PalettePicture& picture, std::int64_t soundFrom) {
    // Only the latest file is compared, so a return to an earlier size opens a new file too: 320 x
    // 200, 640 x 400 and 320 x 200 again make three.
    if (encoders_.empty() || encoders_.back()->width() != picture.width ||
        encoders_.back()->height() != picture.height) {
        const std::filesystem::path file = SegmentPath(path_, encoders_.size());
        if (Extension(path_) == ".gif") {
            encoders_.push_back(std::make_unique<GifEncoder>(file, picture.width, picture.height));
        } else {
            encoders_.emplace_back(LoadEncoderModule().openPalette(file, picture.width, picture.height));
        }
        files_.push_back(file);
        soundFrom_.push_back(soundFrom);
        PalettePicture first = picture;
        // A repeat refers to the picture before it, which this file does not hold, so the copy is
        // marked as new.
        first.repeat = false;  // the first of its file
        encoders_.back()->addPicture(first);
        return;
    }
    encoders_.back()->addPicture(picture);
}

// For palette videos the piece is cut at the files' starts. With soundFrom_ 1000 and 5000, 200
// samples from frame 4900 give 100 to the first file and 100 to the second. Samples before the
// first file's start are dropped, as is everything while no file is open.
void VideoWriter::addAudio(std::int64_t firstFrame, std::span<const std::int16_t> samples) {
    if (!palette_) {
        encoders_.back()->addAudio(samples);
        return;
    }
    // Each file's share: from its first picture's frame to the next file's.
    for (std::size_t i = 0; i < encoders_.size(); ++i) {
        const std::int64_t end = firstFrame + static_cast<std::int64_t>(samples.size());
        const std::int64_t from = std::max(firstFrame, soundFrom_[i]);
        // The last file has no upper limit, so the picture that opens a new file must be added
        // before the sound that belongs to it.
        const std::int64_t to = i + 1 < encoders_.size() ? std::min(end, soundFrom_[i + 1]) : end;
        if (from < to) {
            encoders_[i]->addAudio(
                samples.subspan(static_cast<std::size_t>(from - firstFrame), static_cast<std::size_t>(to - from)));
        }
    }
}

void VideoWriter::addSubtitles(std::span<const SubtitleCue> cues) {
    // Palette videos (.avi, .gif) have no subtitle stream: the cues stay in the caption file alone.
    if (!palette_) encoders_.back()->addSubtitles(cues);
}

void VideoWriter::finish() {
    // A palette video that never got a picture has no encoder, and nothing is written for it.
    for (const auto& encoder : encoders_) encoder->finish();
}

}  // namespace host
