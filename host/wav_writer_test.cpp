/*
 * Checks WavWriter by reading back the bytes it leaves behind, in a regular file, a pipe and a
 * full device. The fixture gives each test a directory of its own, so a test can also tell whether
 * a temporary file was left beside the output. Header fields are decoded from fixed offsets with
 * Le16 and Le32, independently of the writer's own code.
 */
#include "host/wav_writer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

struct WavWriterTest : ::testing::Test {
    WavWriterTest() {
        dir = fs::temp_directory_path() /
              (std::string("wav_writer_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by a run that was killed would upset the checks that count directory entries.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~WavWriterTest() override { fs::remove_all(dir); }

    static std::vector<std::uint8_t> Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
        // The top byte is widened to unsigned first, since as an int a value of 80h or more would
        // be shifted into the sign bit.
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    }
    static std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
        return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
    }
    fs::path dir;
};

TEST_F(WavWriterTest, WritesA16BitMonoPcmFileAtTheMixerRate) {
    const fs::path file = dir / "out.wav";
    std::vector<std::int16_t> samples(3000);
    // The cast wraps modulo 65536, so the ramp covers both signs: i = 0 gives -40000, which is
    // stored as 25536.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 37 - 40000);
    // Both ends of the 16-bit range, where a slip in sign or byte order would show.
    samples[1] = -32768;
    samples[2] = 32767;
    {
        WavWriter wav(file.string());
        wav.consume(samples.data(), 1000);  // in pieces, as the mixer hands them over
        wav.consume(samples.data() + 1000, 2000);
        EXPECT_FALSE(fs::exists(file)) << "only a temporary file exists until close";
        EXPECT_EQ(wav.framesWritten(), 3000u);
        wav.close();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing beside the file";
    const auto b = Read(file);
    // 3000 samples of 2 bytes each, after the 44-byte header.
    ASSERT_EQ(b.size(), 44u + 6000u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), 36u + 6000u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(Le16(b, 20), 1) << "PCM";
    EXPECT_EQ(Le16(b, 22), 1) << "mono";
    EXPECT_EQ(Le32(b, 24), 49'716u);
    EXPECT_EQ(Le32(b, 28), 99'432u) << "bytes per second";
    EXPECT_EQ(Le16(b, 32), 2) << "block align";
    EXPECT_EQ(Le16(b, 34), 16) << "bits per sample";
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(Le32(b, 40), 6000u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(static_cast<std::int16_t>(Le16(b, 44 + 2 * i)), samples[i]) << i;
    }
}

TEST_F(WavWriterTest, EmptyRunGivesAValidEmptyFile) {
    const fs::path file = dir / "silent.wav";
    WavWriter wav(file.string());
    wav.close();
    const auto b = Read(file);
    ASSERT_EQ(b.size(), 44u);
    EXPECT_EQ(Le32(b, 4), 36u);
    EXPECT_EQ(Le32(b, 40), 0u);
}

TEST_F(WavWriterTest, UnopenableFileIsAClearError) {
    // The directory "missing" is never created, so opening the file has to fail.
    const fs::path file = dir / "missing" / "out.wav";
    try {
        WavWriter wav(file.string());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    }
}

TEST_F(WavWriterTest, WriterDestroyedWithoutCloseLeavesNothing) {
    const fs::path file = dir / "aborted.wav";
    {
        WavWriter wav(file.string());
        const std::int16_t s[4] = {1, 2, 3, 4};
        wav.consume(s, 4);
    }
    // Neither the output nor its temporary file may remain once the writer has gone out of scope
    // unclosed.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(WavWriterTest, APipeGetsTheStreamWithUnknownSizesAndAFullDeviceIsAnError) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        // The path names the pipe's write end through its descriptor, an output that cannot be
        // rewritten.
        WavWriter wav("/dev/fd/" + std::to_string(fds[1]));
        const std::int16_t s[2] = {0x1234, -2};
        wav.consume(s, 2);
        wav.close();
    }
    ::close(fds[1]);
    // Larger than the 48 bytes expected (44 of header, 4 of samples), so that surplus output such
    // as a second header would show in n.
    std::vector<std::uint8_t> b(64);
    const ssize_t n = ::read(fds[0], b.data(), b.size());
    ::close(fds[0]);
    ASSERT_EQ(n, 48);
    b.resize(48);
    EXPECT_EQ(Le32(b, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(b, 40), 0xFFFFFFFFu - 36);
    EXPECT_EQ(Le16(b, 44), 0x1234);

    // Opening, writing and closing all sit in the lambda, because buffering may delay the error
    // until any of them.
    const auto fill = [] {
        WavWriter wav("/dev/full");
        std::vector<std::int16_t> s(100'000);
        wav.consume(s.data(), s.size());
        wav.close();
    };
    EXPECT_THROW(fill(), std::runtime_error);
    // The failed writer must not have removed the device or put a regular file in its place.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace host
