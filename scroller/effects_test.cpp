// Screen effects and colour cycling: what reaches the DAC, the font plane and
// the screen, step by step.
#include "scroller/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vga.h"
#include "scroller/colour_cycling.h"
#include "scroller/scroller_test_support.h"
#include "scroller/video_ops.h"

namespace scroller {
namespace {

using testing::Engine;
using testing::Recorder;
using testing::TestContent;
using Rgb = std::array<std::uint8_t, 3>;

// Entry 10 is bytes 30 to 32. The colour is returned by value, so a test can compare it after
// later DAC writes.
Rgb DacEntry(pc::Machine& m, int i) {
    const auto dac = m.vga().dac();
    return {dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]};
}

std::uint32_t Ticks(pc::Machine& m) { return m.memory().bda32(pc::bda::kTickCount); }

TEST(TextEffects, SlidesEmptyEveryCharacterInEightStepsOfTwoTicks) {
    for (const std::uint8_t effect : {std::uint8_t{2}, std::uint8_t{3}}) {
        SCOPED_TRACE("effect " + std::to_string(effect));
        Engine engine(TestContent(), false);
        pc::Machine& m = engine.machine();
        // Each character has 32 bytes in the font plane, so this is row 4 of 'A' at 65 x 32 + 4 =
        // 2084. Without a font loaded here, the check for an all-zero plane below would prove
        // nothing.
        ASSERT_EQ(m.vga().planeByte(2, 'A' * 32 + 4), 0x6C) << "the 8x16 ROM font in plane 2";
        const std::uint32_t before = Ticks(m);
        RunTextEffect(engine.scroller(), effect);
        EXPECT_EQ(Ticks(m) - before, 16u) << "8 steps, each waiting for two changes of the tick count";
        for (std::uint16_t offset = 0; offset < 8192; ++offset) ASSERT_EQ(m.vga().planeByte(2, offset), 0) << offset;
        // The text mode mapping is back: B800h reaches characters and attributes.
        EXPECT_EQ(m.vga().graphics(6), 0x0E);
        // A map mask of 3 lets writes reach planes 0 and 1, the characters and attributes. If
        // plane 2 were still selected, printing text would damage the font.
        EXPECT_EQ(m.vga().sequencer(2), 0x03);
        m.write8(0xB8000, 'x');
        EXPECT_EQ(m.vga().textScreen().cells[0].character, 'x');
    }
}

TEST(TextEffects, FadeToBlackIn64Steps) {
    Engine engine(TestContent(), false);
    pc::Machine& m = engine.machine();
    // The components cover the cases of a fade: 63 needs 63 steps, 1 is down after the first and
    // must then stay at 0, and 40 ends in between. The recorder is made afterwards, so this load
    // is not recorded.
    LoadDacBlock(m, 7, 1, Rgb{63, 1, 40});
    Recorder recorder(m);
    RunTextEffect(engine.scroller(), 1);
    const auto uploads = recorder.paletteUploads();
    ASSERT_EQ(uploads.size(), 64u);
    for (std::size_t step = 0; step < uploads.size(); ++step) {
        const auto& bytes = uploads[step]->bytes;
        const int lowered = static_cast<int>(step) + 1;
        EXPECT_EQ(bytes[21], std::max(63 - lowered, 0));
        EXPECT_EQ(bytes[22], std::max(1 - lowered, 0));
        EXPECT_EQ(bytes[23], std::max(40 - lowered, 0));
    }
    const auto dac = m.vga().dac();
    EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t c) { return c == 0; }));
}

TEST(PictureEffects, FadeInTakes64StepsAndReachesEachComponent) {
    auto content = TestContent();
    // One component takes all 63 levels, one never rises and one stops half-way at 32. The palette
    // has to be set before the content moves into the engine.
    content->palette[3] = 63, content->palette[4] = 0, content->palette[5] = 32;  // entry 1
    Engine engine(std::move(content));
    pc::Machine& m = engine.machine();
    Recorder recorder(m);
    RunPictureEffect(engine.scroller(), 9);
    ASSERT_FALSE(recorder.uploads.empty());
    const Recorder::DacUpload& black = recorder.uploads.front();
    EXPECT_TRUE(black.interruptsOff) << "the zeroing runs with interrupts disabled";
    EXPECT_EQ(black.bytes, std::vector<std::uint8_t>(768, 0));
    const auto steps = recorder.paletteUploads();
    ASSERT_EQ(steps.size(), 65u) << "the zeroing and 64 steps";
    for (int step = 1; step <= 64; ++step) {
        const auto& bytes = steps[static_cast<std::size_t>(step)]->bytes;
        EXPECT_EQ(bytes[3], std::min(step, 63)) << "step " << step;
        EXPECT_EQ(bytes[4], 0);
        EXPECT_EQ(bytes[5], std::min(step, 32));
    }
    EXPECT_EQ(steps[63]->bytes,
              std::vector<std::uint8_t>(engine.content().palette.begin(), engine.content().palette.end()))
        << "the picture's palette at step 63";
    EXPECT_EQ(steps[64]->bytes, steps[63]->bytes) << "the 64th step changes nothing";
    // The picture went to the screen while the DAC was black.
    for (std::size_t p = 0; p < kPictureBytes; p += 997) {
        EXPECT_EQ(engine.ScreenPixel(static_cast<int>(p % 320), static_cast<int>(p / 320)),
                  engine.scroller().picture[p]);
    }
}

// The number of steps does not depend on the palette: with nothing to raise, the fade still makes
// its 65 uploads and does not end early.
TEST(PictureEffects, FadeInOfABlackPaletteStillTakes64Steps) {
    auto content = TestContent();
    content->palette.fill(0);
    Engine engine(std::move(content));
    Recorder recorder(engine.machine());
    RunPictureEffect(engine.scroller(), 9);
    const auto steps = recorder.paletteUploads();
    ASSERT_EQ(steps.size(), 65u);
    for (const auto* upload : steps) EXPECT_EQ(upload->bytes, std::vector<std::uint8_t>(768, 0));
}

TEST(PictureEffects, WipesCopyRowsOrColumnsInTheirOrderOnePerRefresh) {
    struct Case {
        std::uint8_t effect;
        // Effects 1 to 4 draw one line a step and effects 5 to 8 draw two, so two steps give two
        // or four entries. That is also why the latter need just 100 or 160 steps.
        std::vector<int> firstLines;  // rows or columns of the first two steps, in write order
        bool columns;
        int steps;
    };
    const Case cases[] = {
        {1, {199, 198}, false, 200},       {2, {0, 1}, false, 200},
        {3, {319, 318}, true, 320},        {4, {0, 1}, true, 320},
        {5, {0, 199, 1, 198}, false, 100}, {6, {99, 100, 98, 101}, false, 100},
        {7, {0, 319, 1, 318}, true, 160},  {8, {159, 160, 158, 161}, true, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("effect " + std::to_string(c.effect));
        Engine engine(TestContent());
        Recorder recorder(engine.machine());
        const std::uint64_t framesBefore = engine.machine().vga().frameNumber();
        RunPictureEffect(engine.scroller(), c.effect);
        const std::uint64_t frames = engine.machine().vga().frameNumber() - framesBefore;
        // The effect can begin and end part-way through a frame, hence the tolerance of one.
        EXPECT_NEAR(static_cast<double>(frames), c.steps, 1.0) << "one step per display refresh";
        std::vector<int> lines;
        for (const auto& w : recorder.videoWrites) {
            const int line = c.columns ? static_cast<int>(w.offset % 320) : static_cast<int>(w.offset / 320);
            // Writes that follow each other within one line count once. A line that is left and
            // written again later adds a second entry, which the size check catches.
            if (lines.empty() || lines.back() != line) lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.columns ? 320 : 200));
        EXPECT_TRUE(std::equal(c.firstLines.begin(), c.firstLines.end(), lines.begin()));
        // Sorting loses the write order, so it comes after the comparison with the first lines.
        // The sorted list must then be 0, 1, 2 and so on, which shows that no line is missing or
        // drawn twice.
        std::sort(lines.begin(), lines.end());
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) ASSERT_EQ(lines[static_cast<std::size_t>(i)], i);
    }
}

// 4 and 11 are the first selectors past the tables, which end at 3 and 10, and 255 is the largest
// the type holds.
TEST(PictureEffects, SelectorsBeyondTheTablesDoNothing) {
    Engine engine(TestContent());
    Recorder recorder(engine.machine());
    RunTextEffect(engine.scroller(), 4);
    RunPictureEffect(engine.scroller(), 11);
    RunPictureEffect(engine.scroller(), 255);
    EXPECT_TRUE(recorder.writes.empty());
    EXPECT_TRUE(recorder.videoWrites.empty());
}

TEST(ColourCycling, RotatesTheRangeOnePlace) {
    struct Case {
        const char* name;
        // The first two values are the range, the third is the delay and the fourth the direction:
        // 1 turns toward lower entries, 0 and 7 toward higher ones.
        CycleSlot slot;
        // entry -> the entry whose old colour it gets; others keep theirs
        std::vector<std::pair<int, int>> moves;
    };
    std::vector<std::pair<int, int>> allDown, allUp;  // first = last = 10
    // With first = last the rotation goes round all 256 entries from 10. Toward lower entries, 10
    // is saved, 11 goes to 10, 12 to 11, and so on round to 9, which reads entry 10 when it
    // already holds the colour of 11. The saved colour then returns to 10, so neither list moves
    // entry 10.
    for (int j = 0; j < 256; ++j) {
        if (j != 9 && j != 10) allDown.emplace_back(j, (j + 1) % 256);
        if (j != 10 && j != 11) allUp.emplace_back(j, (j + 255) % 256);
    }
    allDown.emplace_back(9, 11);  // entry 10 was overwritten before entry 9 read it
    allUp.emplace_back(11, 9);
    const Case cases[] = {
        {"toward higher", {16, 19, 0, 0, 0}, {{17, 16}, {18, 17}, {19, 18}, {16, 19}}},
        {"toward lower", {16, 19, 0, 1, 0}, {{16, 17}, {17, 18}, {18, 19}, {19, 16}}},
        {"mode 7 toward higher", {16, 19, 0, 7, 0}, {{17, 16}, {18, 17}, {19, 18}, {16, 19}}},
        {"wrapping past 255", {254, 1, 0, 0, 0}, {{255, 254}, {0, 255}, {1, 0}, {254, 1}}},
        {"first = last, toward lower: all 256", {10, 10, 0, 1, 0}, allDown},
        {"first = last, toward higher: all 256", {10, 10, 0, 0, 0}, allUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(TestContent());
        pc::Machine& m = engine.machine();
        std::vector<Rgb> before;
        for (int i = 0; i < 256; ++i) before.push_back(DacEntry(m, i));
        engine.scroller().cycleSlots[5] = c.slot;
        CycleColours(engine.scroller());
        std::vector<Rgb> expected = before;
        for (const auto& [to, from] : c.moves)
            expected[static_cast<std::size_t>(to)] = before[static_cast<std::size_t>(from)];
        for (int i = 0; i < 256; ++i) ASSERT_EQ(DacEntry(m, i), expected[static_cast<std::size_t>(i)]) << "entry " << i;
    }
}

TEST(ColourCycling, DelaysCountFramesAsSignedNumbers) {
    struct Case {
        std::uint8_t delay;
        int rotations;  // in 12 frames
    };
    // A delay of 3 gives 12 / 3 = 4 rotations and 5 gives 2 whole ones, while 127 is not reached.
    // As signed bytes 128 and 255 are -128 and -1, and they rotate on each frame just as 0 does.
    for (const Case& c :
         {Case{0, 12}, Case{1, 12}, Case{3, 4}, Case{5, 2}, Case{127, 0}, Case{128, 12}, Case{255, 12}}) {
        SCOPED_TRACE("delay " + std::to_string(c.delay));
        Engine engine(TestContent());
        // In a range of two entries each rotation swaps them, so entry 20 changes colour each
        // time, given that the two colours differ.
        engine.scroller().cycleSlots[0] = CycleSlot{20, 21, c.delay, 0, 0};
        int rotations = 0;
        Rgb last = DacEntry(engine.machine(), 20);
        for (int frame = 0; frame < 12; ++frame) {
            CycleColours(engine.scroller());
            const Rgb now = DacEntry(engine.machine(), 20);
            rotations += now != last;
            last = now;
        }
        EXPECT_EQ(rotations, c.rotations);
    }
}

TEST(ColourCycling, EachDacTransferRunsWithInterruptsOffAndIdleSlotsOnlyWait) {
    Engine engine(TestContent());
    pc::Machine& m = engine.machine();
    {
        Recorder recorder(m);
        CycleColours(engine.scroller());  // the built-in slots: all off
        EXPECT_TRUE(recorder.dacAccesses.empty());
        EXPECT_EQ(engine.scroller().cycleSlots, BuiltinEngineConfig().cycleSlots) << "counters stand still";
    }
    engine.scroller().cycleSlots[2] = CycleSlot{40, 43, 0, 1, 0};
    Recorder recorder(m);
    CycleColours(engine.scroller());
    // Read 40; (read i, write i - 1) for 41-43; write 43: 1 + 3 x 2 + 1 transfers of 4 accesses.
    ASSERT_EQ(recorder.dacAccesses.size(), 32u);
    for (const auto& access : recorder.dacAccesses) EXPECT_TRUE(access.interruptsOff);
    std::vector<std::pair<std::uint16_t, std::uint8_t>> indexes;
    for (const auto& access : recorder.dacAccesses) {
        // Port 3C9h carries the colour bytes. What remains are the index writes, 3C7h for reading
        // and 3C8h for writing, which give the order of the transfers.
        if (access.port != 0x3C9) indexes.emplace_back(access.port, access.value);
    }
    // Entry 40 is read first because the colour of 41 overwrites it, and its saved colour goes
    // into 43 at the end.
    EXPECT_EQ(
        indexes,
        (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
            {0x3C7, 40}, {0x3C7, 41}, {0x3C8, 40}, {0x3C7, 42}, {0x3C8, 41}, {0x3C7, 43}, {0x3C8, 42}, {0x3C8, 43}}));
}

}  // namespace
}  // namespace scroller
