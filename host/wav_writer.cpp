#include "host/wav_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace host {
namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;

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

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

WavWriter::WavWriter(std::string path, std::uint64_t maxDataBytes)
    : path_(std::move(path)), tempPath_(path_ + ".tmp"), maxDataBytes_(std::min(maxDataBytes, kMaxDataBytes) & ~std::uint64_t{1}) {
    file_ = std::fopen(tempPath_.c_str(), "wb");
    if (file_ == nullptr) {
        throw std::runtime_error("cannot create " + path_ + " (" + SystemError(tempPath_.c_str()) + ")");
    }
    const auto header = Header(0);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) fail(SystemError("write error"));
}

WavWriter::~WavWriter() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    std::remove(tempPath_.c_str());
}

void WavWriter::fail(const std::string& what) {
    const std::string message = tempPath_ + ": " + what;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(tempPath_.c_str());
    throw std::runtime_error(message);
}

void WavWriter::consume(const std::int16_t* samples, std::size_t frames) {
    if (file_ == nullptr) throw std::logic_error("WavWriter: consume after close");
    std::array<std::uint8_t, 1024> bytes{};
    while (frames > 0 && !full_) {
        std::size_t n = std::min(frames, bytes.size() / 2);
        if (dataBytes_ + 2 * n > maxDataBytes_) {
            n = static_cast<std::size_t>((maxDataBytes_ - dataBytes_) / 2);
            full_ = true;
            std::cerr << path_ << ": the WAV size limit (4 GB) is reached; the file ends here and the rest of the "
                      << "run is not recorded\n";
        }
        for (std::size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
        if (std::fwrite(bytes.data(), 1, 2 * n, file_) != 2 * n) fail(SystemError("write error"));
        dataBytes_ += 2 * n;
        samples += n;
        frames -= n;
    }
}

void WavWriter::close() {
    if (file_ == nullptr) throw std::logic_error("WavWriter: closed twice");
    const auto header = Header(static_cast<std::uint32_t>(dataBytes_));
    if (std::fseek(file_, 0, SEEK_SET) != 0) fail(SystemError("seek error"));
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) fail(SystemError("write error"));
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0 || std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        const std::string message = "cannot finish " + path_ + ": " + std::strerror(errno);
        std::remove(tempPath_.c_str());
        throw std::runtime_error(message);
    }
}

}  // namespace host
