// Whole runs of endpic, headless, with scripted keys: what the screen shows
// at virtual times, the text screen it leaves, exit code and vectors.
#include "endpic/end_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "endpic/data/end_picture_data.h"
#include "host/run/session.h"
#include "lib/png/png_image.h"
#include "pc/bios_keyboard.h"
#include "pc/vga.h"
#include "pc/vga_renderer.h"

namespace endpic {
namespace {

namespace fs = std::filesystem;

const host::ProgramInfo kEndpic{"ENDPIC", &Run};
constexpr std::uint8_t kSpace = 0x39;
constexpr std::uint16_t kSpaceKey = 0x3920;  // scan code and ASCII, as INT 16h hands it out
constexpr double kMs = 0.001;

// An empty directory as the run's current directory, removed afterwards.
class EmptyDirectory {
public:
    EmptyDirectory()
        : path_(fs::temp_directory_path() /
                ("endpic_run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~EmptyDirectory() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    bool empty() const { return fs::is_empty(path_); }

private:
    fs::path path_;
};

bool IsPictureOnScreen(pc::Machine& m) {
    const auto dac = m.vga().dac();
    return m.vga().biosMode() == 0x13 && std::equal(dac.begin(), dac.end(), data::EndPicturePalette.begin());
}

// How far the decoder has got: pixels that already hold the picture's colour,
// counting only those the frame buffer's clearing did not already give.
struct DecodeProgress {
    std::size_t done = 0, total = 0;
    bool partial() const { return done > 0 && done < total; }
};

DecodeProgress ProgressOf(pc::Machine& m, const std::vector<std::uint8_t>& art) {
    DecodeProgress progress;
    const auto& memory = m.vga().memory();
    for (std::size_t p = 0; p < art.size(); ++p) {
        if (art[p] == 0) continue;
        ++progress.total;
        if (memory[p] == art[p]) ++progress.done;
    }
    return progress;
}

std::string RowText(const pc::TextScreen& screen, int row, int length) {
    std::string text;
    for (int c = 0; c < length; ++c) text += static_cast<char>(screen.cells[row * 80 + c].character);
    return text;
}

class EndScreenRun : public ::testing::Test {
protected:
    void SetUp() override { art_ = xp::png::ReadIndexed(ENDPIC_PICTURE_PNG, 320, 200); }

    // The display as RGB now, and the artwork as the display should show it.
    std::uint32_t ArtRgb(std::size_t p) const {
        const xp::png::Rgb c = art_.palette[art_.pixels[p]];
        return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
    const pc::RgbFrame& Render(pc::Machine& m) {
        pc::RenderDisplay(m.vga(), static_cast<std::int64_t>(m.vga().frameNumber()), *frame_);
        return *frame_;
    }

    xp::png::IndexedImage art_;
    std::unique_ptr<pc::RgbFrame> frame_ = std::make_unique<pc::RgbFrame>();
};

TEST_F(EndScreenRun, PictureUntilTheKeyThenTheCreditLineAndTheSweep) {
    EmptyDirectory directory;
    host::Session session(kEndpic, {.keys = {{1.0, kSpace}}, .maxSeconds = 10, .workingDirectory = directory.path()});

    // While the picture is decoded, every colour is black.
    int partialSamples = 0;
    bool sawNonBlackWhilePartial = false;
    for (int ms = 0; ms < 300; ++ms) {
        session.at(ms * kMs, [&](pc::Machine& m) {
            if (m.vga().biosMode() != 0x13 || !ProgressOf(m, art_.pixels).partial()) return;
            ++partialSamples;
            const pc::RgbFrame& frame = Render(m);
            sawNonBlackWhilePartial |= std::any_of(frame.pixels.begin(), frame.pixels.begin() + 320 * 200,
                                                   [](std::uint32_t rgb) { return rgb != 0; });
        });
    }
    // Half a second in, the whole picture is shown.
    bool pictureShown = false;
    session.at(0.5, [&](pc::Machine& m) {
        const pc::RgbFrame& frame = Render(m);
        ASSERT_EQ(frame.width, 320);
        ASSERT_EQ(frame.height, 200);
        for (std::size_t p = 0; p < 320 * 200; ++p) ASSERT_EQ(frame.pixels[p], ArtRgb(p)) << "pixel " << p;
        pictureShown = true;
    });
    // The credit line's colour over time, every 5 ms after the key.
    std::vector<std::pair<double, std::uint8_t>> creditColour;
    for (int ms = 1000; ms < 1700; ms += 5) {
        session.at(ms * kMs, [&creditColour, ms](pc::Machine& m) {
            const pc::TextScreen screen = m.vga().textScreen();
            if (m.vga().biosMode() == 0x03 && RowText(screen, 0, 28) == kCreditLine) {
                creditColour.emplace_back(ms * kMs, screen.cells[0].attribute);
            }
        });
    }

    const host::SessionResult result = session.run();
    EXPECT_EQ(result.end, host::SessionEnd::Exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.changedVectors.empty());

    EXPECT_GT(partialSamples, 10) << "decoding takes visible time";
    EXPECT_FALSE(sawNonBlackWhilePartial) << "the palette is black until decoding ends";
    EXPECT_TRUE(pictureShown);

    // Dark grey for about 100 ms, light grey for about 100 ms, then white.
    ASSERT_FALSE(creditColour.empty());
    auto span = [&creditColour](std::uint8_t attribute) {
        std::vector<double> at;
        for (const auto& [t, a] : creditColour) {
            if (a == attribute) at.push_back(t);
        }
        return at;
    };
    const auto grey = span(0x08), light = span(0x07), white = span(0x0F);
    ASSERT_FALSE(grey.empty());
    ASSERT_FALSE(light.empty());
    ASSERT_FALSE(white.empty());
    EXPECT_GT(grey.front(), 1.2) << "the key, then 200 ms, then text mode";
    EXPECT_LT(grey.front(), 1.25);
    EXPECT_NEAR(light.front() - grey.front(), 0.100, 0.010);
    EXPECT_NEAR(white.front() - light.front(), 0.100, 0.010);
    EXPECT_LT(grey.back(), light.front());
    EXPECT_LT(light.back(), white.front());
    EXPECT_NEAR(result.endSeconds() - white.front(), 0.050, 0.010) << "the last pause, then the sweep without pauses";

    const pc::TextScreen& screen = result.screen;
    EXPECT_EQ(result.videoMode, 0x03);
    EXPECT_EQ(RowText(screen, 0, 29), std::string(kCreditLine) + " ");
    for (int c = 0; c < 28; ++c) EXPECT_EQ(screen.cells[c].attribute, 0x0F) << "column " << c + 1;
    for (int row = 1; row < 25; ++row) {
        EXPECT_EQ(screen.cells[row * 80].character, ' ') << "row " << row + 1;
        EXPECT_EQ(screen.cells[row * 80].attribute, 0x0F) << "row " << row + 1 << " was swept";
    }
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_EQ(session.machine().biosKeyboard().keyAvailable(), kSpaceKey) << "the key stays in the buffer";
    EXPECT_TRUE(directory.empty()) << "endpic writes no file";
}

TEST_F(EndScreenRun, TheSweepCarriesAnAUpTheFirstColumn) {
    // A first run gives the time of the sweep; the same run again is watched closely.
    pc::Nanoseconds end = 0;
    {
        host::Session session(kEndpic, {.keys = {{0.2, kSpace}}, .maxSeconds = 10});
        end = session.run().endTime;
    }
    host::Session session(kEndpic, {.keys = {{0.2, kSpace}}, .maxSeconds = 10});
    std::vector<int> rowsWithA;
    for (int us = 3000; us > 0; us -= 2) {
        session.at(static_cast<double>(end - us * 1000) / 1e9, [&rowsWithA](pc::Machine& m) {
            const pc::TextScreen screen = m.vga().textScreen();
            int found = 0, row = 0;
            for (int r = 1; r < 25; ++r) {
                if (screen.cells[r * 80].character == 'A') {
                    ++found;
                    row = r + 1;
                }
            }
            EXPECT_LE(found, 1) << "one A at a time";
            if (found == 1 && (rowsWithA.empty() || rowsWithA.back() != row)) rowsWithA.push_back(row);
        });
    }
    const host::SessionResult result = session.run();
    EXPECT_EQ(result.endTime, end) << "runs are deterministic";
    std::vector<int> expected;
    for (int row = 25; row >= 2; --row) expected.push_back(row);
    EXPECT_EQ(rowsWithA, expected);
}

TEST_F(EndScreenRun, AKeyBeforeOrDuringTheDrawingEndsTheWaitAsSoonAsThePictureIsShown) {
    struct Case {
        const char* name;
        double keySeconds;
        bool duringDecoding;
    };
    // 0 s: the key is pressed while DOS still echoes the command line.
    // 35 ms: after the mode set, while the decoder writes (checked below).
    for (const Case& c : {Case{"before the start", 0.0, false}, Case{"during the drawing", 0.035, true}}) {
        SCOPED_TRACE(c.name);
        host::Session session(kEndpic, {.keys = {{c.keySeconds, kSpace}}, .maxSeconds = 10});
        bool decodingAtKey = false;
        if (c.duringDecoding) {
            session.at(c.keySeconds, [&](pc::Machine& m) {
                decodingAtKey = m.vga().biosMode() == 0x13 && ProgressOf(m, art_.pixels).partial();
            });
        }
        double shown = -1, textMode = -1;
        for (int ms = 0; ms < 600; ++ms) {
            session.at(ms * kMs, [&, ms](pc::Machine& m) {
                if (shown < 0 && IsPictureOnScreen(m)) shown = ms * kMs;
                if (shown >= 0 && textMode < 0 && m.vga().biosMode() == 0x03) textMode = ms * kMs;
            });
        }
        const host::SessionResult result = session.run();
        EXPECT_EQ(result.exitCode, 0);
        if (c.duringDecoding) {
            EXPECT_TRUE(decodingAtKey) << "the key came while the picture was being drawn";
        }
        ASSERT_GE(shown, 0);
        ASSERT_GE(textMode, 0);
        // The 200 ms pause and the mode set follow the picture at once.
        const double modeSet = static_cast<double>(pc::DefaultProfile().modeSetNs) / 1e9;
        EXPECT_NEAR(textMode - shown, 0.200 + modeSet, 0.005);
        EXPECT_EQ(session.machine().biosKeyboard().keyAvailable(), kSpaceKey);
    }
}

}  // namespace
}  // namespace endpic
