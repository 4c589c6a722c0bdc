/*
 * Loads the encoder module on first use and passes a writer's calls on to the encoder it made.
 * Construction looks for the module near the program, resolves its two entry points and calls one
 * of them. The outcome of that single load, good or bad, holds for later writers in the process
 * too.
 */
#include "host/video_writer.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace host {
namespace {

// The module sits next to the program in the build tree and in its own
// directory under lib/ when installed.
std::vector<std::filesystem::path> ModuleCandidates() {
    std::error_code error;
    // The link gives the executable's own path, so the search depends neither on the working
    // directory nor on argv[0].
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path dir = program.parent_path();
    return {dir / "xp_video.so", (dir / XP_VIDEO_MODULE_FROM_BINDIR / "xp_video.so").lexically_normal()};
}

// Loaded once, kept for the process's life.
OpenVideoEncoderFunction LoadEncoderModule(bool subtitles = false) {
    static std::once_flag once;
    static OpenVideoEncoderFunction open = nullptr, openWithSubtitles = nullptr;
    static std::string problem = "the video encoder module xp_video.so was not found next to the program";
    // A failure is remembered too: later calls skip the search and throw the same text.
    std::call_once(once, [] {
        for (const std::filesystem::path& candidate : ModuleCandidates()) {
            if (!std::filesystem::exists(candidate)) continue;
            // RTLD_NOW makes an unresolved function fail here, with a message, not in the middle
            // of a recording. The handle is never closed, since encoders run the module's code
            // until they are deleted.
            void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                problem = std::string("cannot load the video encoder: ") + ::dlerror();
                return;
            }
            open = reinterpret_cast<OpenVideoEncoderFunction>(::dlsym(module, kOpenVideoEncoder));
            openWithSubtitles = reinterpret_cast<OpenVideoEncoderFunction>(::dlsym(module, kOpenVideoEncoderWithSubtitles));
            if (open == nullptr || openWithSubtitles == nullptr) {
                // The throw below tests only open, so clearing it also rejects a module that has
                // just one of the two entry points.
                open = nullptr;
                problem = candidate.string() + ": not the video encoder module";
            }
            return;
        }
    });
    if (open == nullptr) throw std::runtime_error(problem);
    return subtitles ? openWithSubtitles : open;
}

}  // namespace

bool VideoWriter::KnownExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".mkv" || extension == ".mp4";
}

VideoWriter::VideoWriter(const std::filesystem::path& path, CaptureSize size, bool subtitles) {
    // If loading or opening throws, no writer exists, so the methods below use encoder_ without a
    // null test.
    encoder_.reset(LoadEncoderModule(subtitles)(path, size));
}

VideoWriter::~VideoWriter() = default;

int VideoWriter::width() const { return encoder_->width(); }
int VideoWriter::height() const { return encoder_->height(); }
std::uint64_t VideoWriter::frames() const { return encoder_->frames(); }
void VideoWriter::addFrame(std::span<const std::uint32_t> pixels) { encoder_->addFrame(pixels); }
void VideoWriter::addAudio(std::span<const std::int16_t> samples) { encoder_->addAudio(samples); }
void VideoWriter::finish() { encoder_->finish(); }
void VideoWriter::addSubtitles(std::span<const SubtitleCue> cues) { encoder_->addSubtitles(cues); }

}  // namespace host
