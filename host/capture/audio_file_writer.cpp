#include "host/capture/audio_file_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/capture/sndfile_library.h"
#include "lib/bytes/little_endian.h"
#include "lib/files/output_file.h"
#include "lib/text/ascii.h"

namespace host {
namespace {

// A file of our own gets its bytes in blocks of kBlockBytes, not a write
// call per chunk of the mix; a pipe or device gets them as they come.
class OutputFileBytes final : public AudioBytes {
public:
    explicit OutputFileBytes(const std::filesystem::path& path) : file_(path) {
        if (file_.canRewrite()) block_.reserve(kBlockBytes);
    }
    void append(std::span<const std::uint8_t> bytes) override {
        if (!file_.canRewrite()) {
            file_.write(bytes);
            return;
        }
        block_.insert(block_.end(), bytes.begin(), bytes.end());
        if (block_.size() >= kBlockBytes) writeBlock();
    }
    bool canRewrite() const override { return file_.canRewrite(); }
    void rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        writeBlock();
        file_.rewrite(offset, bytes);
    }
    void commit() override {
        writeBlock();
        file_.commit();
    }
    std::string name() const override { return file_.path().string(); }

private:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

    void writeBlock() {
        if (block_.empty()) return;
        file_.write(block_);
        block_.clear();
    }

    xp::OutputFile file_;
    std::vector<std::uint8_t> block_;
};

// The header of a WAV stream whose length is not known when it starts:
// RIFF and data sizes FFFFFFFFh, as streamed WAV has them (libsndfile writes
// WAV to files only).
std::array<std::uint8_t, 44> StreamedWavHeader() {
    std::array<std::uint8_t, 44> h{};
    std::memcpy(&h[0], "RIFF", 4);
    xp::StoreLe32(&h[4], 0xFFFFFFFFu);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    xp::StoreLe32(&h[16], 16);  // fmt chunk size
    xp::StoreLe16(&h[20], 1);   // PCM
    xp::StoreLe16(&h[22], 1);   // mono
    xp::StoreLe32(&h[24], pc::Mixer::kSampleRate);
    xp::StoreLe32(&h[28], pc::Mixer::kSampleRate * 2);
    xp::StoreLe16(&h[32], 2);   // block align
    xp::StoreLe16(&h[34], 16);  // bits per sample
    std::memcpy(&h[36], "data", 4);
    xp::StoreLe32(&h[40], 0xFFFFFFFFu - 36);
    return h;
}

}  // namespace

std::optional<AudioFormat> AudioFormatForName(const std::filesystem::path& path) {
    const std::string extension = xp::AsciiLower(path.extension().string());
    if (extension == ".wav") return AudioFormat::Wav;
    if (extension == ".flac") return AudioFormat::Flac;
    if (extension == ".w64") return AudioFormat::W64;
    return std::nullopt;
}

// libsndfile's virtual I/O, onto the writer.
struct AudioFileCallbacks {
    static AudioFileWriter& Of(void* user) { return *static_cast<AudioFileWriter*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).size_); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) { return Of(user).seek(offset, whence); }
    static sf_count_t Read(void*, sf_count_t, void*) { return 0; }  // written only, never read back
    static sf_count_t Write(const void* bytes, sf_count_t count, void* user) {
        return Of(user).write(static_cast<const std::uint8_t*>(bytes), count);
    }
    static sf_count_t Tell(void* user) { return static_cast<sf_count_t>(Of(user).position_); }
};

AudioFileWriter::AudioFileWriter(const std::filesystem::path& path, AudioFormat format)
    : AudioFileWriter(std::make_unique<OutputFileBytes>(path), format) {}

AudioFileWriter::AudioFileWriter(std::unique_ptr<AudioBytes> bytes, AudioFormat format) : bytes_(std::move(bytes)) {
    open(format);
}

void AudioFileWriter::open(AudioFormat format) {
    if (!bytes_->canRewrite()) {
        if (format == AudioFormat::Wav) {
            const auto header = StreamedWavHeader();
            bytes_->append(header);
            size_ = position_ = header.size();
            return;
        }
        if (format == AudioFormat::W64) {
            throw xp::OutputError(bytes_->name(),
                                  "a W64 file cannot go to a pipe or device (its sizes are written last)");
        }
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(pc::Mixer::kSampleRate);
    info.channels = 1;
    // RF64 that libsndfile turns into WAV at close unless the data passed 4 GB:
    // a RIFF WAVE file of the extensible kind (PCM), with a JUNK chunk where
    // RF64 has its 64-bit sizes.
    const int container = format == AudioFormat::Wav ? SF_FORMAT_RF64
        : format == AudioFormat::Flac                ? SF_FORMAT_FLAC
                                                     : SF_FORMAT_W64;
    info.format = container | SF_FORMAT_PCM_16;
    SF_VIRTUAL_IO io{AudioFileCallbacks::Length, AudioFileCallbacks::Seek, AudioFileCallbacks::Read,
                     AudioFileCallbacks::Write, AudioFileCallbacks::Tell};
    file_ = Sndfile().openVirtual(&io, SFM_WRITE, &info, this);
    rethrowPending();
    if (file_ == nullptr) throw xp::OutputError(bytes_->name(), Sndfile().strerror(nullptr));
    if (format == AudioFormat::Wav) {
        wav_ = true;
        Sndfile().command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
        // The header grows by that; written now, so that close() counts its
        // sizes from the header it ends with even when no sample came.
        Sndfile().command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        rethrowPending();
    }
}

AudioFileWriter::~AudioFileWriter() {
    if (file_ != nullptr) Sndfile().close(file_);  // the bytes are not committed: the output is discarded
}

void AudioFileWriter::rethrowPending() {
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

std::int64_t AudioFileWriter::write(const std::uint8_t* bytes, std::int64_t count) {
    if (count <= 0 || pending_) return 0;
    if (positionLost_) return count;  // a rewrite the destination cannot take
    try {
        const auto n = static_cast<std::uint64_t>(count);
        if (position_ < head_.size()) {
            std::memcpy(&head_[position_], bytes, std::min<std::uint64_t>(n, head_.size() - position_));
        }
        const std::uint64_t over = std::min(n, size_ - position_);  // bytes already written there
        if (over > 0) bytes_->rewrite(position_, std::span(bytes, over));
        if (n > over) bytes_->append(std::span(bytes + over, n - over));
        position_ += n;
        size_ = std::max(size_, position_);
        return count;
    } catch (...) {
        pending_ = std::current_exception();
        return 0;
    }
}

std::int64_t AudioFileWriter::seek(std::int64_t offset, int whence) {
    const std::int64_t base = whence == SEEK_SET ? 0
        : whence == SEEK_CUR                     ? static_cast<std::int64_t>(position_)
                                                 : static_cast<std::int64_t>(size_);
    const std::int64_t target = base + offset;
    const auto end = static_cast<std::int64_t>(size_);
    // Back at the end, or anywhere in a file that can be rewritten; never past the end.
    if (target == end || (target >= 0 && target < end && bytes_->canRewrite())) {
        position_ = static_cast<std::uint64_t>(target);
        positionLost_ = false;
        return target;
    }
    positionLost_ = true;
    return -1;
}

void AudioFileWriter::consume(const std::int16_t* samples, std::size_t frames) {
    if (closed_) throw std::logic_error("AudioFileWriter: consume after close");
    if (file_ == nullptr) {
        static_assert(std::endian::native == std::endian::little, "WAV samples are little-endian, as the host's");
        write(reinterpret_cast<const std::uint8_t*>(samples), static_cast<std::int64_t>(2 * frames));
        rethrowPending();
        frames_ += frames;
        return;
    }
    const sf_count_t written = Sndfile().writeShort(file_, samples, static_cast<sf_count_t>(frames));
    rethrowPending();
    if (written != static_cast<sf_count_t>(frames)) throw xp::OutputError(bytes_->name(), Sndfile().strerror(file_));
    frames_ += frames;
}

// libsndfile's WAV from RF64 describes its samples as WAVE_FORMAT_EXTENSIBLE,
// which readers of the plain kind refuse (Python's wave before 3.12). Its fmt
// chunk becomes the plain PCM one, the rest of its room a JUNK chunk; the
// samples stay where they are. An RF64 file is left as it is.
void AudioFileWriter::makeFmtPlain() {
    if (std::memcmp(head_.data(), "RIFF", 4) != 0) return;
    std::size_t at = 12;
    const auto le32 = [&](std::size_t i) {
        return head_[i] | head_[i + 1] << 8 | head_[i + 2] << 16 | static_cast<std::uint32_t>(head_[i + 3]) << 24;
    };
    while (at + 8 + 40 <= head_.size() && std::memcmp(&head_[at], "fmt ", 4) != 0) at += 8 + le32(at + 4);
    if (at + 8 + 40 > head_.size() || le32(at + 4) != 40 || head_[at + 8] != 0xFE || head_[at + 9] != 0xFF) return;
    std::array<std::uint8_t, 48> plain{};
    std::memcpy(&plain[0], &head_[at], 8 + 16);  // "fmt ", its size, then the PCM fields
    xp::StoreLe32(&plain[4], 16);
    xp::StoreLe16(&plain[8], 1);  // PCM
    std::memcpy(&plain[24], "JUNK", 4);
    xp::StoreLe32(&plain[28], 16);
    bytes_->rewrite(at, plain);
}

void AudioFileWriter::close() {
    if (closed_) throw std::logic_error("AudioFileWriter: closed twice");
    closed_ = true;
    if (file_ != nullptr) {
        const int status = Sndfile().close(std::exchange(file_, nullptr));
        rethrowPending();
        if (status != 0) throw xp::OutputError(bytes_->name(), Sndfile().errorNumber(status));
        if (wav_) makeFmtPlain();
    }
    bytes_->commit();
}

}  // namespace host
