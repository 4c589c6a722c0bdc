// Audio sink that writes the mix to a WAV file: 16-bit mono PCM at the
// mixer's rate. The samples go to FILE.tmp; close() patches the header's
// sizes and renames the file, so an interrupted run leaves no half-written
// FILE behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/mixer.h"

namespace host {

class WavWriter final : public pc::AudioSink {
public:
    // Throws std::runtime_error naming the file when it cannot be created.
    explicit WavWriter(std::string path);
    // Without close(), the partial output is removed.
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void consume(const std::int16_t* samples, std::size_t frames) override;
    bool takesLateSamples() const override { return true; }
    // Finishes the file; throws std::runtime_error on a write error.
    void close();

    std::uint64_t framesWritten() const { return dataBytes_ / 2; }

private:
    // Removes the partial output and throws.
    [[noreturn]] void fail(const std::string& what);

    std::string path_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace host
