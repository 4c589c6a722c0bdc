// Audio sink that writes the mix to a WAV file: 16-bit mono PCM at the
// mixer's rate, through lib/files/output_file.h. A file gets its sizes in the
// header at close(), and an interrupted run leaves no half-written file
// behind; a pipe or device gets the stream as it comes, its header's sizes
// FFFFFFFFh ("unknown"), as streamed WAV has them.
#pragma once

#include <cstdint>
#include <string>

#include "lib/files/output_file.h"
#include "pc/mixer.h"

namespace host {

class WavWriter final : public pc::AudioSink {
public:
    // The most sample bytes a RIFF file can hold (its sizes are 32-bit).
    static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFu - 36u - 1u;

    // Throws std::runtime_error (xp::OutputError) naming the file when it
    // cannot be created. Sound beyond `maxDataBytes` is left out, with one
    // warning on stderr, and the file is finished at the limit.
    explicit WavWriter(std::string path, std::uint64_t maxDataBytes = kMaxDataBytes);
    // Without close(), the partial output is removed.
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void consume(const std::int16_t* samples, std::size_t frames) override;
    bool takesLateSamples() const override { return true; }
    // Finishes the file; throws std::runtime_error on a write error.
    void close();

    std::uint64_t framesWritten() const { return dataBytes_ / 2; }
    bool full() const { return full_; }

private:
    xp::OutputFile file_;
    bool closed_ = false;
    std::uint64_t dataBytes_ = 0;
    std::uint64_t maxDataBytes_;
    bool full_ = false;
};

}  // namespace host
