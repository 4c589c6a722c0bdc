// Whole runs of the scroller, headless, with scripted keys: what the screen,
// the DAC and the speaker show, the exit code and the vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/run/session.h"
#include "pc/bios_keyboard.h"
#include "pc/machine.h"
#include "pc/profile.h"
#include "pc/speaker.h"
#include "pc/vga.h"
#include "pc/vga_timing.h"
#include "scroller/scroller_test_support.h"

namespace scroller {
namespace {

using testing::Recorder;
using testing::ScrollerProgram;
using testing::TestContent;
using testing::TestEvent;

constexpr std::uint8_t kSpace = 0x39;

double Seconds(pc::Nanoseconds t) { return static_cast<double>(t) / 1e9; }

// The mode is tested first, as the memory holds the picture byte for byte only in mode 13h. The
// comparison includes the strip's rows, so one pixel of text makes it false. It uses the content's
// picture, since the program's own copy is cleared before the exit wipes.
bool ScreenShowsPicture(pc::Machine& m, const Content& content) {
    const auto& memory = m.vga().memory();
    return m.vga().biosMode() == 0x13 && std::equal(content.picture.begin(), content.picture.end(), memory.begin());
}

bool DacHolds(pc::Machine& m, const Content& content) {
    const auto dac = m.vga().dac();
    return std::equal(dac.begin(), dac.end(), content.palette.begin());
}

// What is left of a run once its session is gone; the speaker's state is therefore sampled into a
// flag while the machine still exists.
struct RunResult {
    host::SessionResult result;
    std::unique_ptr<Recorder> recorder;
    bool speakerOffAtEnd = false;
};

// `keySeconds` is when the one key of the run is pressed; `calls` are run on the machine at their
// times in seconds. Tests that compare times in nanoseconds must repeat the same key time.
struct RunSetup {
    std::shared_ptr<const Content> content;
    double keySeconds = 3.0;
    std::vector<std::pair<double, std::function<void(pc::Machine&)>>> calls{};
};

RunResult RunScroller(const RunSetup& setup) {
    // The limit of 20 s stops a run that ignores the key, and ExpectCleanExit tells such an end
    // from a real exit.
    host::Session session(ScrollerProgram(setup.content), {.keys = {{setup.keySeconds, kSpace}}, .maxSeconds = 20});
    RunResult run;
    run.recorder = std::make_unique<Recorder>(session.machine());
    for (const auto& [t, call] : setup.calls) session.at(t, call);
    run.result = session.run();
    // The recorder is returned and outlives the session, a local of this function, so it must let
    // go of the machine first.
    run.recorder->detach();
    const pc::Speaker& speaker = session.machine().speaker();
    run.speakerOffAtEnd = !speaker.gate() && !speaker.data();
    EXPECT_FALSE(session.machine().biosKeyboard().keyAvailable()) << "the key was read";
    return run;
}

void ExpectCleanExit(const RunResult& run) {
    EXPECT_EQ(run.result.end, host::SessionEnd::Exited);
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_TRUE(run.result.changedVectors.empty()) << "INT 1Ch given back";
    EXPECT_EQ(run.result.videoMode, 0x03);
    EXPECT_TRUE(run.speakerOffAtEnd);
}

// The pointers lead into the recorder's records, so the recorder must outlive the result. An
// upload at exactly t is left out.
std::vector<const Recorder::DacUpload*> UploadsAfter(const Recorder& recorder, pc::Nanoseconds t) {
    std::vector<const Recorder::DacUpload*> out;
    for (const auto* u : recorder.paletteUploads()) {
        if (u->time > t) out.push_back(u);
    }
    return out;
}

TEST(ScrollerRun, BuiltInDataShowsThePictureUntilTheKeyThenFadesOutIn64Steps) {
    std::shared_ptr<const Content> content = TestContent();
    RunSetup setup{content};
    std::vector<double> pictureShown;
    for (const double t : {1.5, 2.0, 2.5, 2.95}) {
        // `t` and `content` are captured by value because the call runs later, inside RunScroller,
        // when the loop variable is gone.
        setup.calls.emplace_back(t, [&pictureShown, content, t](pc::Machine& m) {
            if (ScreenShowsPicture(m, *content) && DacHolds(m, *content)) pictureShown.push_back(t);
        });
    }
    const RunResult run = RunScroller(setup);
    ExpectCleanExit(run);
    EXPECT_EQ(pictureShown, (std::vector<double>{1.5, 2.0, 2.5, 2.95})) << "the picture, unchanged";

    const pc::Nanoseconds key = 3'000'000'000;
    const auto fade = UploadsAfter(*run.recorder, key);
    ASSERT_EQ(fade.size(), 64u);
    for (std::size_t step = 0; step < fade.size(); ++step) {
        // Each step takes 1 from every byte and stops at 0: a byte of 40 is 39 after step 0, 0
        // after step 39 and stays there. The stride of 37 is no multiple of 3, so the samples
        // cover red, green and blue in turn.
        for (std::size_t i = 0; i < 768; i += 37) {
            ASSERT_EQ(fade[step]->bytes[i], std::max(content->palette[i] - static_cast<int>(step) - 1, 0))
                << "step " << step << " byte " << i;
        }
    }
    EXPECT_EQ(fade.back()->bytes, std::vector<std::uint8_t>(768, 0));
    const auto frames = run.recorder->stripCopies();
    const auto during =
        std::count_if(frames.begin(), frames.end(), [&](pc::Nanoseconds t) { return t > fade.front()->time; });
    // 64 uploads have 63 gaps between them, with one strip copy for each.
    EXPECT_EQ(during, 63) << "the scroller runs on between the fade steps";
    for (const auto& w : run.recorder->writes) {
        // Bits 0 and 1 of port 61h are the timer gate and the speaker data; the other bits may
        // take any value.
        if (w.port == 0x61) {
            ASSERT_EQ(w.value & 3, 0) << "the speaker stays silent";
        }
    }
}

TEST(ScrollerRun, TwoRetraceWaitsPaceTheLoopAtEveryOtherRefresh) {
    for (const pc::MachineProfile& profile : pc::AllProfiles()) {
        if (profile.cpu == pc::CpuKind::I8088) continue;  // slower than the display: paced by its work
        SCOPED_TRACE(std::string(profile.name));
        host::Session session(ScrollerProgram(TestContent()),
                              {.profile = profile, .keys = {{3.0, kSpace}}, .maxSeconds = 20});
        // Declared after the session, so it is destroyed before it and needs no detach.
        Recorder recorder(session.machine());
        session.run();
        const auto frames = recorder.stripCopies();
        const auto inSecond = std::count_if(frames.begin(), frames.end(),
                                            [](pc::Nanoseconds t) { return t >= 1'500'000'000 && t < 2'500'000'000; });
        // Half of 70.086 is 35.04, so 35 or 36 copies pass. The counted second lies after the
        // entry effect and before the key at 3 s.
        EXPECT_NEAR(static_cast<double>(inSecond), 70.086 / 2, 1.0);
        // Each copy starts as the retrace begins (the time recorded is its end).
        const pc::Nanoseconds copy = 34 * 160 * profile.videoWordNs;
        for (const pc::Nanoseconds end : frames) {
            const pc::Nanoseconds start = end - copy;
            // The last retrace begun by the time the copy started. The tolerance of two port
            // accesses leaves room for the status read that notices the retrace.
            const pc::Nanoseconds retrace = pc::vga_timing::RetraceStart(pc::vga_timing::RetracesBegun(start) - 1);
            ASSERT_LE(start - retrace, 2 * profile.portAccessNs) << "copy at " << Seconds(start) << " s";
        }
    }
}

TEST(ScrollerRun, AKeyDuringTheEntryEffectGivesOneFrameBeforeTheExit) {
    std::shared_ptr<const Content> content = TestContent();
    const RunResult run = RunScroller({content, 0.5});
    ExpectCleanExit(run);
    const auto uploads = run.recorder->paletteUploads();
    // The picture's palette, the entry's black and its 64 steps, the exit's 64.
    ASSERT_EQ(uploads.size(), 1u + 1 + 64 + 64);
    // Uploads 0 and 1 are the palette and the black, 2 to 65 the entry's steps, and 66 is the
    // exit's first. These indices hold only because the total was asserted above.
    EXPECT_LT(Seconds(uploads[2]->time), 0.5) << "the key came during the fade-in";
    EXPECT_GT(Seconds(uploads[65]->time), 0.5);
    const auto frames = run.recorder->stripCopies();
    const auto between = std::count_if(frames.begin(), frames.end(), [&](pc::Nanoseconds t) {
        return t > uploads[65]->time && t < uploads[66]->time;
    });
    // The key is already waiting when the entry effect ends, yet one frame is drawn before the
    // exit starts.
    EXPECT_EQ(between, 1);
}

TEST(ScrollerRun, ExitWipesOtherThanTheFadeDrawColourZeroOverTheWholeScreen) {
    for (std::uint8_t effect = 0; effect <= 8; ++effect) {
        SCOPED_TRACE("exit effect " + std::to_string(effect));
        auto content = TestContent();
        content->config.exitEffect = effect;
        const RunResult run = RunScroller({std::move(content), 1.5});
        ExpectCleanExit(run);
        const pc::Nanoseconds key = 1'500'000'000;
        std::vector<bool> covered(kPictureBytes, false);
        bool allZero = true;
        // The first write after the key ends the last frame's strip copy.
        bool afterLastFrame = false;
        for (const auto& w : run.recorder->videoWrites) {
            if (w.time <= key) continue;
            // A whole strip of 34 x 320 = 10,880 bytes carries picture colours and would spoil the
            // zero check, so it is passed over, but only as the first write. Any other first write
            // already belongs to the wipe.
            if (!afterLastFrame && w.count == std::size_t{kStripRows} * kPictureWidth) {
                afterLastFrame = true;
                continue;
            }
            afterLastFrame = true;
            allZero = allZero && w.allZero;
            // Marks bytes as written rather than reading the screen at the end, so an area the
            // wipe missed is found. Bytes past the picture are not counted.
            for (std::size_t i = 0; i < w.count && w.offset + i < kPictureBytes; ++i) covered[w.offset + i] = true;
        }
        EXPECT_TRUE(allZero) << "the picture was cleared: only colour 0 reaches the screen";
        EXPECT_EQ(std::count(covered.begin(), covered.end(), true), static_cast<long>(kPictureBytes));
        EXPECT_TRUE(UploadsAfter(*run.recorder, key).empty()) << "no fade";
    }
}

TEST(ScrollerRun, CharactersSlideOutOfTheirCellsBeforeTheModeSet) {
    auto content = TestContent();
    content->config.textExitEffect = 2;
    const std::uint8_t romLine = 0x6C;  // line 4 of "A" in the 8x16 font
    std::vector<std::uint8_t> seen;
    RunSetup setup{std::move(content)};
    // Samples every 5 ms and stores a line only when it changes, so the length of a step does not
    // matter as long as it exceeds 5 ms. Sampling ends at 1.2 s, before the key at 3 s brings text
    // mode back.
    for (int ms = 0; ms < 1200; ms += 5) {
        setup.calls.emplace_back(ms / 1000.0, [&seen](pc::Machine& m) {
            if (m.vga().biosMode() != 0x03) return;
            const std::uint8_t line = m.vga().planeByte(2, 'A' * 32 + 4);
            if (seen.empty() || seen.back() != line) seen.push_back(line);
        });
    }
    const RunResult run = RunScroller(setup);
    ExpectCleanExit(run);
    std::vector<std::uint8_t> expected;
    // 6Ch gives 6C, 36, 1B, 0D, 06, 03 and 01, then 0 at the seventh shift. No two neighbours are
    // equal, so dropping repeats loses no step.
    for (int shift = 0; shift <= 6; ++shift) expected.push_back(static_cast<std::uint8_t>(romLine >> shift));
    expected.push_back(0);
    EXPECT_EQ(seen, expected) << "one pixel right per step until the cell is empty";
}

TEST(ScrollerRun, TheSpeakerFallsSilentAtTheExitWhileANoteSounds) {
    auto content = TestContent();
    testing::SetScript(*content, "[M 1][END]");
    // The note must last beyond the key at 2.0 s. The check at 1.9 s confirms that it still
    // sounds; without it, silence at the end would prove nothing.
    testing::SetTune(*content, {{3, 10, 0, 255 * 48}});
    bool soundingBeforeKey = false;
    RunSetup setup{std::move(content), 2.0};
    setup.calls.emplace_back(
        1.9, [&soundingBeforeKey](pc::Machine& m) { soundingBeforeKey = m.speaker().gate() && m.speaker().data(); });
    const RunResult run = RunScroller(setup);
    ExpectCleanExit(run);
    EXPECT_TRUE(soundingBeforeKey);
}

TEST(ScrollerRun, SoundTurnedOnWithTheEmptyBuiltInTuneStaysSilentAndEnds) {
    auto content = TestContent();
    testing::SetScript(*content, "[M 1][END]");
    const RunResult run = RunScroller({std::move(content), 2.0});
    ExpectCleanExit(run);
    // Covers the whole run, so even a short click when the tune starts or ends would fail.
    for (const auto& w : run.recorder->writes) {
        if (w.port == 0x61) {
            ASSERT_EQ(w.value & 3, 0) << "at " << Seconds(w.time) << " s";
        }
    }
}

}  // namespace
}  // namespace scroller
