/*
 * Turns 16-bit samples into the bytes of a WAV file behind a 44-byte header. The constructor
 * writes the header before any sample, consume appends samples and counts their bytes, and close
 * uses that count to rewrite the header of a rewritable output, then commits it. Calling consume
 * or close after close throws std::logic_error.
 */
#include "host/wav_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <stdexcept>
#include <utility>

namespace host {
namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFu - (kHeaderBytes - 8);

// WAV numbers are little-endian; writing them byte by byte gives the same file on any host.
void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
    Put16(at, static_cast<std::uint16_t>(v));
    Put16(at + 2, static_cast<std::uint16_t>(v >> 16));
}

// RIFF header of a 16-bit mono PCM file holding `dataBytes` of samples.
std::array<std::uint8_t, kHeaderBytes> Header(std::uint32_t dataBytes) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: 6000 bytes of samples give 36 + 6000 =
    // 6036.
    Put32(&h[4], kHeaderBytes - 8 + dataBytes);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    Put32(&h[16], 16);  // fmt chunk size
    Put16(&h[20], 1);   // PCM
    Put16(&h[22], kChannels);
    Put32(&h[24], pc::Mixer::kSampleRate);
    Put32(&h[28], pc::Mixer::kSampleRate * kBlockAlign);
    Put16(&h[32], kBlockAlign);
    Put16(&h[34], kBitsPerSample);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], dataBytes);
    return h;
}

}  // namespace

WavWriter::WavWriter(std::string path) : file_(std::move(path)) {
    // A file gets its sizes at close(); a stream says "unknown" from the start.
    const auto header = Header(file_.canRewrite() ? 0 : 0xFFFFFFFFu - (kHeaderBytes - 8));
    file_.write(header);
}

WavWriter::~WavWriter() = default;

void WavWriter::consume(const std::int16_t* samples, std::size_t frames) {
    if (closed_) throw std::logic_error("WavWriter: consume after close");
    // Holds 512 samples, so 1000 frames go out as 512 and then 488.
    std::array<std::uint8_t, 1024> bytes{};
    while (frames > 0) {
        const std::size_t n = std::min(frames, bytes.size() / 2);
        if (dataBytes_ + 2 * n > kMaxDataBytes) {
            throw xp::OutputError(file_.path(), "too long for a WAV file (4 GB)");
        }
        for (std::size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
        file_.write(std::span(bytes.data(), 2 * n));
        // Counted only once the write has returned, since close puts this number in the header.
        dataBytes_ += 2 * n;
        samples += n;
        frames -= n;
    }
}

void WavWriter::close() {
    if (closed_) throw std::logic_error("WavWriter: closed twice");
    // Set before the output is touched, so a close that throws cannot be tried again.
    closed_ = true;
    if (file_.canRewrite()) file_.rewrite(0, Header(static_cast<std::uint32_t>(dataBytes_)));
    file_.commit();
}

}  // namespace host
