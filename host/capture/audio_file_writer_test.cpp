/*
 * Sends samples through AudioFileWriter and checks what reaches the destination, reading headers
 * as raw bytes and samples back through libsndfile. Ordinary files go into a temporary folder made
 * for the running test, so finding it empty at the end shows that no temporary file stayed behind.
 * A pipe and /dev/full cover destinations that can't seek or have no room, and an in-memory
 * destination with a matching reader replaces files of about 4 GB. Where a result is read back,
 * the writer is closed first, because close finishes the output.
 */
#include "host/capture/audio_file_writer.h"

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

struct AudioFileWriterTest : ::testing::Test {
    AudioFileWriterTest() {
        // The test's name keeps the folders of different tests apart when they run at the same
        // time; clearing the folder first removes what a crashed run left.
        dir = fs::temp_directory_path() /
            (std::string("audio_file_writer_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~AudioFileWriterTest() override { fs::remove_all(dir); }

    static std::vector<std::uint8_t> Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
        // The bytes promote to int, so the top one is made unsigned first; 0xFF shifted by 24
        // would otherwise run into the sign bit. The caller keeps at + 3 inside the vector.
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    }
    fs::path dir;
};

// Samples that use the whole range, in an order no codec guesses.
std::vector<std::int16_t> TestSamples(std::size_t n) {
    std::vector<std::int16_t> samples(n);
    // The cast keeps the low 16 bits, so the values jump about the signed range: i = 5 gives 39595
    // + 25 = 39620, stored as -25916. The two extremes set below need n to be at least 3.
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>(i * 7919 + (i * i) % 613);
    samples[1] = -32768;
    samples[2] = 32767;
    return samples;
}

struct ReadBack {
    SF_INFO info{};
    std::vector<std::int16_t> samples;
};

ReadBack ReadWithLibsndfile(const fs::path& file) {
    ReadBack r;
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &r.info);
    if (f == nullptr) {
        ADD_FAILURE() << file << ": " << sf_strerror(nullptr);
        return r;
    }
    std::int16_t buffer[4096];
    for (sf_count_t n; (n = sf_read_short(f, buffer, 4096)) > 0;) r.samples.insert(r.samples.end(), buffer, buffer + n);
    sf_close(f);
    return r;
}

TEST_F(AudioFileWriterTest, EachFormatGivesBackEverySampleAtTheMixerRate) {
    const auto samples = TestSamples(30'000);
    // The upper-case FLAC name checks that the extension is matched without regard to case.
    const struct {
        const char* name;
        int container;
    } cases[] = {{"out.wav", SF_FORMAT_WAV}, {"out.FLAC", SF_FORMAT_FLAC}, {"out.w64", SF_FORMAT_W64}};
    for (const auto& c : cases) {
        const fs::path file = dir / c.name;
        const auto format = AudioFormatForName(file);
        ASSERT_TRUE(format) << c.name;
        {
            AudioFileWriter writer(file, *format);
            writer.consume(samples.data(), 10'000);  // in pieces, as the mixer hands them over
            writer.consume(samples.data() + 10'000, 20'000);
            EXPECT_FALSE(fs::exists(file)) << "only a temporary file exists until close";
            EXPECT_EQ(writer.framesWritten(), 30'000u);
            writer.close();
        }
        EXPECT_TRUE(fs::is_regular_file(file)) << c.name;
        const ReadBack r = ReadWithLibsndfile(file);
        EXPECT_EQ(r.info.format, c.container | SF_FORMAT_PCM_16) << c.name;
        EXPECT_EQ(r.info.channels, 1) << c.name;
        EXPECT_EQ(r.info.samplerate, 49'716) << c.name;
        EXPECT_EQ(r.samples, samples) << c.name;
        // The finished file goes, so that the emptiness check after the loop sees only strays.
        fs::remove(file);
    }
    EXPECT_TRUE(fs::is_empty(dir)) << "nothing left beside the files";
    EXPECT_FALSE(AudioFormatForName("a.ogg"));
    EXPECT_FALSE(AudioFormatForName("wav"));
}

TEST_F(AudioFileWriterTest, AShortWavIsRiffWaveAndAnEmptyRunAValidEmptyFile) {
    const fs::path file = dir / "silent.wav";
    {
        AudioFileWriter writer(file, AudioFormat::Wav);
        writer.close();
    }
    const auto b = Read(file);
    ASSERT_EQ(b.size(), AudioFileWriter::kWavDataOffset);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), b.size() - 8) << "the RIFF size counts the whole header";
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    const std::string text(b.begin(), b.end());
    // The chunk is searched for because others may stand before it. Counted from its tag, its size
    // is at +4 and the format code at +8.
    const std::size_t fmt = text.find("fmt ");
    ASSERT_NE(fmt, std::string::npos);
    EXPECT_EQ(Le32(b, fmt + 4), 16u) << "the plain PCM fmt chunk";
    EXPECT_EQ(b[fmt + 8] | b[fmt + 9] << 8, 1) << "PCM, as readers of plain WAV need";
    // A chunk header is a 4-byte tag and a 4-byte size, so a tag 8 bytes before the data offset
    // puts the samples right behind it.
    EXPECT_EQ(text.find("data"), AudioFileWriter::kWavDataOffset - 8);
    EXPECT_EQ(ReadWithLibsndfile(file).info.frames, 0);
}

TEST_F(AudioFileWriterTest, UnopenableFileIsAClearErrorAndAnAbortedOneLeavesNothing) {
    const fs::path missing = dir / "missing" / "out.flac";
    try {
        AudioFileWriter writer(missing, AudioFormat::Flac);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(missing.string()), std::string::npos) << message;
        EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    }
    for (const AudioFormat format : {AudioFormat::Wav, AudioFormat::Flac, AudioFormat::W64}) {
        // There is no close here: each round destroys a writer that has already taken samples, and
        // its temporary file must go with it.
        AudioFileWriter writer(dir / "aborted", format);
        const std::int16_t s[4] = {1, 2, 3, 4};
        writer.consume(s, 4);
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

std::vector<std::uint8_t> Drain(int fd) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    // read returns 0 only once no write end of the pipe is open, so the caller closes its own end
    // first; otherwise this loop would wait forever.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

TEST_F(AudioFileWriterTest, APipeGetsTheStreamAndAFullDeviceIsAnError) {
    const auto samples = TestSamples(5000);
    const auto stream = [&](AudioFormat format) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        {
            AudioFileWriter writer("/dev/fd/" + std::to_string(fds[1]), format);
            // Nothing reads the pipe until the writer is closed, so a larger stream would block
            // here. 5000 samples are 10,000 bytes, and Linux buffers 65,536 by default.
            writer.consume(samples.data(), samples.size());  // within the pipe's buffer
            writer.close();
        }
        ::close(fds[1]);
        auto bytes = Drain(fds[0]);
        ::close(fds[0]);
        return bytes;
    };

    // WAV: sizes "unknown", then the samples as they came.
    const auto wav = stream(AudioFormat::Wav);
    ASSERT_EQ(wav.size(), 44 + 2 * samples.size());
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(wav, 24), 49'716u);
    // The data size is the RIFF size less the header bytes that only the RIFF size counts: 44 - 8
    // = 36, which gives 0xFFFFFFDB.
    EXPECT_EQ(Le32(wav, 40), 0xFFFFFFFFu - 36);
    EXPECT_EQ(std::memcmp(wav.data() + 44, samples.data(), 2 * samples.size()), 0);

    // FLAC: a stream without its length, whole all the same.
    const auto flac = stream(AudioFormat::Flac);
    const fs::path copy = dir / "streamed.flac";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // copy before libsndfile opens it.
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(flac.data()), static_cast<std::streamsize>(flac.size()));
    EXPECT_EQ(ReadWithLibsndfile(copy).samples, samples);

    EXPECT_THROW(stream(AudioFormat::W64), std::runtime_error) << "W64 needs its header rewritten";

    for (const AudioFormat format : {AudioFormat::Wav, AudioFormat::Flac}) {
        // /dev/full opens normally but fails writes for lack of space. Silence packs into few FLAC
        // bytes, so the error may show only when buffered data goes out in close; the checked call
        // therefore spans the writer's whole life.
        const auto fill = [&] {
            AudioFileWriter writer("/dev/full", format);
            std::vector<std::int16_t> s(100'000);
            writer.consume(s.data(), s.size());
            writer.close();
        };
        EXPECT_THROW(fill(), std::runtime_error);
    }
    // A device has to be written in place: neither a rename over it nor the clean-up after an
    // error may replace or remove it.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A destination that keeps only the small writes (headers, a few marked
// samples) and counts the large ones, which hold zeros: a file of more than
// 4 GB without the 4 GB.
struct SparseFile {
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> kept;
    std::uint64_t size = 0;
    bool committed = false;
};

// The writer owns this object and destroys it, so the results go to a SparseFile held by
// reference, which has to outlive the writer.
class SparseBytes final : public AudioBytes {
public:
    explicit SparseBytes(SparseFile& file) : file_(file) {}
    void append(std::span<const std::uint8_t> bytes) override { put(file_.size, bytes); }
    bool canRewrite() const override { return true; }
    void rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        // On failure ASSERT returns from here, so a stray rewrite is neither stored nor able to
        // grow the file.
        ASSERT_LE(offset + bytes.size(), file_.size) << "a rewrite past the end";
        put(offset, bytes);
    }
    void commit() override { file_.committed = true; }
    std::string name() const override { return "sparse"; }

private:
    void put(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        // Larger writes add to the size only and read back as zeros, so samples that are not zero
        // must arrive in writes of at most 65,536 bytes.
        if (bytes.size() <= 65536)
            file_.kept.emplace_back(offset, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        file_.size = std::max(file_.size, offset + bytes.size());
    }
    SparseFile& file_;
};

// The sparse file as libsndfile reads it: zeros, then each kept write in its order.
struct SparseReader {
    const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& kept;
    std::uint64_t size;
    std::uint64_t position = 0;

    static SparseReader& Of(void* user) { return *static_cast<SparseReader*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).size); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        SparseReader& r = Of(user);
        const auto base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r.position : r.size;
        // The sum is signed so that negative offsets work: with a size of 100, -6 from the end
        // lands on 94.
        r.position = static_cast<std::uint64_t>(static_cast<sf_count_t>(base) + offset);
        return static_cast<sf_count_t>(r.position);
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        SparseReader& r = Of(user);
        const std::uint64_t from = r.position;
        const std::uint64_t to = std::min(r.size, from + static_cast<std::uint64_t>(count));
        if (to <= from) return 0;
        auto* bytes = static_cast<std::uint8_t*>(out);
        std::memset(bytes, 0, to - from);
        // Copies the part of each kept write that overlaps the range being read. Going in write
        // order lets a rewritten header cover its first version. For 80 bytes written at 0 and a
        // read from 40 to 100, begin is 40 and end 80, so 40 bytes go to the front of the buffer.
        for (const auto& [offset, data] : r.kept) {
            const std::uint64_t begin = std::max(from, offset), end = std::min(to, offset + data.size());
            if (begin < end) std::memcpy(bytes + (begin - from), data.data() + (begin - offset), end - begin);
        }
        r.position = to;
        return static_cast<sf_count_t>(to - from);
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return static_cast<sf_count_t>(Of(user).position); }
};

TEST_F(AudioFileWriterTest, AWavPastFourGigabytesBecomesRf64AndOneBelowStaysWav) {
    const std::vector<std::int16_t> zeros(1 << 20);
    const std::int16_t head[3] = {111, -222, 333}, tail[3] = {-444, 555, -666};
    // The two sizes lie 65,536 bytes below and above 2^32: the first leaves room for the header
    // within a 32-bit size field, the second can't be expressed in one.
    const struct {
        std::uint64_t dataBytes;  // about; the writer's header comes on top
        int container;
    } cases[] = {{0xFFFF'0000u, SF_FORMAT_WAV}, {std::uint64_t{0x1'0001'0000}, SF_FORMAT_RF64}};
    for (const auto& c : cases) {
        SparseFile sparse;
        const std::uint64_t frames = c.dataBytes / 2;
        {
            AudioFileWriter writer(std::make_unique<SparseBytes>(sparse), AudioFormat::Wav);
            writer.consume(head, 3);
            std::uint64_t left = frames - 6;
            while (left > 0) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
                writer.consume(zeros.data(), n);
                left -= n;
            }
            writer.consume(tail, 3);
            EXPECT_EQ(writer.framesWritten(), frames);
            writer.close();
        }
        EXPECT_TRUE(sparse.committed);

        SparseReader reader{sparse.kept, sparse.size};
        SF_VIRTUAL_IO io{SparseReader::Length, SparseReader::Seek, SparseReader::Read, SparseReader::Write,
                         SparseReader::Tell};
        SF_INFO info{};
        SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &reader);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.format, c.container | SF_FORMAT_PCM_16);
        EXPECT_EQ(info.samplerate, 49'716);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(static_cast<std::uint64_t>(info.frames), frames);
        std::int16_t got[3] = {};
        EXPECT_EQ(sf_read_short(f, got, 3), 3);
        EXPECT_EQ(std::vector<std::int16_t>(got, got + 3), std::vector<std::int16_t>(head, head + 3));
        // In the larger file the tail lies beyond byte 2^32, so this fails if a size or an offset
        // wrapped at 32 bits.
        ASSERT_EQ(sf_seek(f, info.frames - 3, SEEK_SET), info.frames - 3);
        EXPECT_EQ(sf_read_short(f, got, 3), 3);
        EXPECT_EQ(std::vector<std::int16_t>(got, got + 3), std::vector<std::int16_t>(tail, tail + 3));
        sf_close(f);
    }
}

}  // namespace
}  // namespace host
