// The content sets as a user selects them: the compiled-in ones, a directory
// laid over the built-in set, and the refusals of the loader through the
// program's command line (one line naming the file, status 2, nothing run).
#include "scroller/data/content_sets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/main/program_main.h"
#include "host/run/session.h"
#include "lib/testing/scratch_directory.h"
#include "pc/mixer.h"
#include "scroller/content_check.h"
#include "scroller/description.h"

namespace scroller {
namespace {

using xp::testing::ScratchDirectory;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Builds a tune block of a 36-byte header and four bytes per event, with the event count at bytes
// 20 and 21, low byte first. Three events give 48 bytes. The fourth byte of each event stays 0.
std::vector<std::uint8_t> Tune(std::uint16_t events) {
    std::vector<std::uint8_t> tune(36 + 4 * std::size_t{events}, 0);
    tune[20] = static_cast<std::uint8_t>(events & 0xFF);
    tune[21] = static_cast<std::uint8_t>(events >> 8);
    for (std::size_t e = 0; e < events; ++e) {
        tune[36 + 4 * e] = 3;     // octave
        tune[37 + 4 * e] = 0xA2;  // A, articulation 2
        tune[38 + 4 * e] = 0x60;  // two ticks
    }
    return tune;
}

struct Outcome {
    int status = 0;
    std::string err;
};

// Goes through the whole command line with the program's own Description(), so what is tested is
// the text and exit status a user gets. `extra` is appended before argv is filled, because argv
// points into the strings of `args`.
Outcome RunWith(const std::string& content, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"scroller", "--headless", "--content", content, "--max-seconds", "5"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    const int status = host::ProgramMain(static_cast<int>(argv.size()), argv.data(), Description());
    return {status, ::testing::internal::GetCapturedStderr()};
}

// The showcase must share the picture and palette of the built-in set, as it is laid over it,
// while bringing a configuration, script, tune and fonts of its own.
TEST(ContentSets, CompiledInSetsCarryTheirBlocks) {
    const Content& builtin = BuiltinContent();
    EXPECT_EQ(builtin.config, BuiltinEngineConfig());
    EXPECT_EQ(std::string(builtin.script.begin(), builtin.script.begin() + 5), "[END]");
    EXPECT_TRUE(std::all_of(builtin.script.begin() + 5, builtin.script.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(builtin.tune.begin(), builtin.tune.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(builtin.fonts.begin(), builtin.fonts.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::any_of(builtin.picture.begin(), builtin.picture.end(), [](std::uint8_t b) { return b != 0; }));
    EXPECT_TRUE(BlockFault(Block::kPalette, builtin.palette).empty());

    const Content& showcase = ShowcaseContent();
    EXPECT_EQ(showcase.picture, builtin.picture);
    EXPECT_EQ(showcase.palette, builtin.palette);
    EXPECT_NE(showcase.config, builtin.config);
    EXPECT_NE(showcase.script, builtin.script);
    EXPECT_GT(showcase.tune[20] | (showcase.tune[21] << 8), 0);
    EXPECT_TRUE(std::any_of(showcase.fonts.begin(), showcase.fonts.end(), [](std::uint8_t b) { return b != 0; }));
    EXPECT_TRUE(FindDrawnCommands(showcase.script).empty());
}

TEST(ContentSets, ADirectoryReplacesOnlyTheBlocksItHolds) {
    const ScratchDirectory dir;
    dir.write("script.bin", Bytes("[Tc 7]HI[END]"));
    dir.write("tune.bin", Tune(3));
    const Content c = SelectContent(dir.path().string());
    EXPECT_EQ(std::string(c.script.begin(), c.script.begin() + 13), "[Tc 7]HI[END]");
    // The script is 13 characters long, 6 + 2 + 5, so index 13 is the first byte that the file did
    // not supply.
    EXPECT_EQ(c.script[13], 0) << "zero-filled";
    EXPECT_EQ(c.tune[20], 3);
    // Three events end at byte 36 + 12 = 48, which makes this the first byte past the file.
    EXPECT_EQ(c.tune[36 + 12], 0) << "zero-filled";
    EXPECT_EQ(c.picture, BuiltinContent().picture);
    EXPECT_EQ(c.config, BuiltinContent().config);
}

// Each case puts a single faulty file in a directory of its own, so the message can only be about
// that file. `reason` is a fragment that must appear in the line, which keeps the test independent
// of the full wording.
TEST(ContentSets, RefusalsNameTheFileAndStopBeforeTheRun) {
    const auto stored = EncodeEngineConfig(BuiltinEngineConfig());
    const std::vector<std::uint8_t> config(stored.begin(), stored.end());
    std::vector<std::uint8_t> badEntry = config;
    // Byte 21 is the entry effect; 11 is one past the last one, 10.
    badEntry[21] = 11;
    std::vector<std::uint8_t> palette(768, 0);
    // Palette components run from 0 to 63, so one 64 among zeros is the smallest excess.
    palette[100] = 64;
    // At exactly 7,000 bytes the block is within its size limit, so the refusal has to come from
    // where the marker stands.
    std::vector<std::uint8_t> unended(7000, 'A');
    std::copy_n("[END]", 5, unended.end() - 5);  // its "]" is the last byte
    struct Case {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The sizes lie one byte outside what is accepted: 7,001, 10,001 and 20,481 are just too long,
    // 134, 63,999 and 767 just too short.
    const std::vector<Case> cases{
        {"script.bin", std::vector<std::uint8_t>(7001, ' '), "too large"},
        {"tune.bin", std::vector<std::uint8_t>(10001, 0), "too large"},
        {"fonts.bin", std::vector<std::uint8_t>(20481, 0), "too large"},
        {"config.bin", std::vector<std::uint8_t>(config.begin(), config.end() - 1), "135"},
        {"config.bin", badEntry, "entry"},
        {"picture.bin", std::vector<std::uint8_t>(63999, 0), "64,000"},
        {"palette.bin", std::vector<std::uint8_t>(767, 0), "768"},
        {"palette.bin", palette, "63"},
        {"script.bin", unended, "[END]"},
        {"script.bin", Bytes("no marker at all"), "[END]"},
        {"tune.bin", Tune(0), "event count"},
        {"tune.bin",
         [] {
             auto t = Tune(1);
             // 0x09BC is 2,492. A full tune block of 10,000 bytes has room for (10,000 - 36) / 4 =
             // 2,491 events, so this count is the first that cannot fit.
             t[20] = 0xBC;
             t[21] = 0x09;
             return t;
         }(),
         "event count"},  // 2,492
    };
    for (const Case& c : cases) {
        const ScratchDirectory dir;
        dir.write(c.file, c.bytes);
        const Outcome r = RunWith(dir.path().string());
        EXPECT_EQ(r.status, 2) << c.file << ": " << r.err;
        const std::string file = (dir.path() / c.file).string();
        EXPECT_EQ(r.err.rfind("scroller: " + file + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.file << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
}

// Covers a path that does not exist, a directory with nothing in it and a FIFO bearing a block's
// name. The first two get different messages.
TEST(ContentSets, NeitherAMissingNorAnEmptyDirectoryNorAFifoHoldsTheStart) {
    {
        const Outcome r = RunWith("/nonexistent/set");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("/nonexistent/set: no such content set"), std::string::npos) << r.err;
    }
    {
        const ScratchDirectory empty;
        const Outcome r = RunWith(empty.path().string());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(empty.path().string() + ": holds no content set: expected its blocks"), std::string::npos)
            << r.err;
    }
    const ScratchDirectory dir;
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a loader
    // that simply opened the file would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((dir.path() / "script.bin").c_str(), 0600), 0);
    const Outcome r = RunWith(dir.path().string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script.bin: is not a regular file"), std::string::npos) << r.err;
}

// Sorts loud samples into one counter per second of the run, which shows how long a tune goes on
// and not just how much sound there was.
class Levels final : public pc::AudioSink {
public:
    void consume(const std::int16_t* samples, std::size_t frames) override {
        for (std::size_t i = 0; i < frames; ++i) {
            // The second is worked out from the running sample count, so it does not matter how
            // the mixer divides the sound into calls. The sample numbered kSampleRate is the first
            // of second 1.
            const std::size_t second = count_++ / pc::Mixer::kSampleRate;
            // Growing before the loudness test gives silent seconds a counter of 0 as well.
            if (second >= loud_.size()) loud_.resize(second + 1, 0);
            if (samples[i] > 1000 || samples[i] < -1000) ++loud_[second];
        }
    }
    // Seconds of the run in which the speaker sounded.
    std::size_t soundingSeconds() const {
        // One loud sample is enough for a second to count as sounding.
        return static_cast<std::size_t>(std::count_if(loud_.begin(), loud_.end(), [](std::size_t n) { return n > 0; }));
    }

private:
    std::size_t count_ = 0;
    std::vector<std::size_t> loud_;
};

// A key arrives at 150 seconds and the limit lies at 200, so a program that ignored the key would
// end by the limit and fail the check on `end`. Ending between 150 and 160 leaves room for the
// exit effect. Afterwards the vectors must be unchanged and the screen back in text mode 3.
TEST(ContentSets, TheShowcaseRunsForMinutesWithItsTuneAndEndsCleanlyOnAKey) {
    Levels levels;
    const host::ProgramInfo program = Description().make({{"content", "showcase"}}).at(0);
    host::Session session(program, {.keys = {{150.0, 0x39}}, .maxSeconds = 200, .audio = &levels});
    const host::SessionResult result = session.run();
    EXPECT_EQ(result.end, host::SessionEnd::Exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.changedVectors.empty());
    EXPECT_EQ(result.videoMode, 0x03);
    EXPECT_GT(result.endSeconds(), 150.0);
    EXPECT_LT(result.endSeconds(), 160.0) << "the exit effect runs to its end";
    EXPECT_GT(levels.soundingSeconds(), 100u) << "the tune plays through most of the run";
}

}  // namespace
}  // namespace scroller
