// Audio sink that writes the mix to a file, 16-bit mono PCM at the mixer's
// rate, through libsndfile and lib/files/output_file.h:
//   WAV    a RIFF WAVE file (the samples from byte 112 on, the header's
//          room for 64-bit sizes a JUNK chunk), or RF64 once the data passes 4 GB
//   FLAC   lossless, every sample as the mix has it
//   W64    Sony Wave64, 64-bit sizes throughout
// A file gets its sizes in the header at close(), and an interrupted run
// leaves no half-written file behind. A pipe or device gets the stream as it
// comes: WAV with its sizes FFFFFFFFh ("unknown"), as streamed WAV has them,
// FLAC without its length; W64 cannot be streamed.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "pc/mixer.h"

struct sf_private_tag;

namespace host {

enum class AudioFormat { Wav, Flac, W64 };

// The format a file name asks for by its extension (any case), if one of the three.
std::optional<AudioFormat> AudioFormatForName(const std::filesystem::path& path);

// Where the writer's bytes go: appended at the end, or rewritten over bytes
// already written where the destination allows it. Methods throw on a write error.
class AudioBytes {
public:
    virtual ~AudioBytes() = default;
    virtual void append(std::span<const std::uint8_t> bytes) = 0;
    virtual bool canRewrite() const = 0;
    virtual void rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Finishes the destination once every byte is in place.
    virtual void commit() = 0;
    // For messages: the file name.
    virtual std::string name() const = 0;
};

class AudioFileWriter final : public pc::AudioSink {
public:
    // Where a WAV file's samples start (not a streamed one's: 44).
    static constexpr std::size_t kWavDataOffset = 112;

    // Throws std::runtime_error (xp::OutputError) naming the file when it cannot be created.
    AudioFileWriter(const std::filesystem::path& path, AudioFormat format);
    AudioFileWriter(std::unique_ptr<AudioBytes> bytes, AudioFormat format);
    // Without close(), the partial output is removed.
    ~AudioFileWriter() override;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Throws std::runtime_error on a write error.
    void consume(const std::int16_t* samples, std::size_t frames) override;
    bool takesLateSamples() const override { return true; }  // a file: the mix may follow later
    // Finishes the file; throws std::runtime_error on a write error.
    void close();

    std::uint64_t framesWritten() const { return frames_; }

private:
    friend struct AudioFileCallbacks;
    void open(AudioFormat format);
    void makeFmtPlain();
    void rethrowPending();
    // The byte stream as libsndfile sees it: a position that may move back over
    // bytes written, where they can be rewritten.
    std::int64_t write(const std::uint8_t* bytes, std::int64_t count);
    std::int64_t seek(std::int64_t offset, int whence);

    std::unique_ptr<AudioBytes> bytes_;
    sf_private_tag* file_ = nullptr;  // nullptr for a streamed WAV
    std::uint64_t size_ = 0;          // bytes written so far
    std::uint64_t position_ = 0;
    bool positionLost_ = false;   // a seek the destination cannot follow; writes are dropped until back at the end
    std::exception_ptr pending_;  // a write error inside libsndfile, rethrown after it returns
    std::array<std::uint8_t, 128> head_{};  // the file's first bytes as last written: its header
    bool wav_ = false;
    std::uint64_t frames_ = 0;
    bool closed_ = false;
};

}  // namespace host
