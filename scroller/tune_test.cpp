// The speaker tune, tick by tick: tones, rests, lengths, articulation and
// the M command's sound-on flag and restart.
#include "scroller/tune.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pit.h"
#include "pc/speaker.h"
#include "scroller/script.h"
#include "scroller/scroller_test_support.h"

namespace scroller {
namespace {

using testing::Engine;
using testing::Recorder;
using testing::TestContent;
using testing::TestEvent;

constexpr std::uint8_t kA = 10;  // note 10: semitone 9 above C

// The engine with its tune and the tick handler installed as at start-up.
class TunePlayer {
public:
    // The engine is built first because TuneInit reads the event count from its content. The
    // handler is given a plain pointer to this engine's scroller, so ticks may only run while the
    // player exists.
    explicit TunePlayer(const std::vector<TestEvent>& events, std::string_view script = "[END]")
        : engine_(Content(events, script), false) {
        TuneInit(engine_.scroller());
        pc::Machine& m = engine_.machine();
        m.dos().setVector(kTickVector, m.cpu().defineCode(&TickHandler, &engine_.scroller()));
    }
    Engine& engine() { return engine_; }
    TuneState& tune() { return engine_.scroller().tune; }
    // The tone is heard only with both port 61h bits set: the gate lets timer channel 2 run and
    // the data bit lets its output through.
    bool sounding() { return engine_.machine().speaker().gate() && engine_.machine().speaker().data(); }
    // Lets the next timer tick pass; whether the speaker sounds after it.
    bool Tick() {
        pc::Machine& m = engine_.machine();
        // The target is worked out from the number of ticks since power-on, so time spent by a
        // script between two calls does not add up. The extra 100'000 time units let the handler
        // finish before the speaker is looked at.
        m.advanceTo(pc::Pit::periodTime(m.pit().ticksSincePowerOn() + 1, 65536) + 100'000);
        return sounding();
    }
    // "1" sounding, "." silent after each of `ticks` ticks.
    std::string Ticks(int ticks) {
        std::string out;
        for (int i = 0; i < ticks; ++i) out += Tick() ? '1' : '.';
        return out;
    }
    void SoundOn() { tune().soundOn = 1; }

private:
    // Static, because the constructor calls it before engine_ exists. Inside this class the
    // function's name hides the type of the same name, hence the qualified return type.
    static std::unique_ptr<scroller::Content> Content(const std::vector<TestEvent>& events, std::string_view script) {
        auto content = TestContent();
        testing::SetTune(*content, events);
        testing::SetScript(*content, script);
        return content;
    }
    Engine engine_;
};

TEST(Tune, TheWorkedExampleSounds440Hz) {
    // Every result is rounded down: 262 x 16817 / 10000 = 440.6 gives 440, and 8372 x 18877 /
    // 10000 = 15803.8 gives 15803, the highest tone the tables can produce.
    EXPECT_EQ(NoteFrequency(3, 9), 440);
    EXPECT_EQ(NoteFrequency(0, 0), 33);
    EXPECT_EQ(NoteFrequency(8, 11), 15803);
    TunePlayer player({{3, kA, 0, 4 * 48}});
    Recorder recorder(player.engine().machine());
    player.SoundOn();
    EXPECT_TRUE(player.Tick()) << "event 0 on the first tick";
    EXPECT_EQ(player.engine().machine().pit().channel2Divisor(), 2711u);
    EXPECT_EQ(player.engine().machine().pit().channel2Mode(), 3);
    std::vector<std::pair<std::uint16_t, std::uint8_t>> timer;
    for (const auto& w : recorder.writes) {
        if (w.port == 0x42 || w.port == 0x43) timer.emplace_back(w.port, w.value);
    }
    // The order matters as much as the values: the control byte announces a low byte and then a
    // high byte, and 2711 is 0A97h.
    EXPECT_EQ(timer, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x43, 0xB6}, {0x42, 0x97}, {0x42, 0x0A}}));
}

TEST(Tune, TimelinesTickByTick) {
    struct Case {
        const char* name;
        std::vector<TestEvent> events;
        std::string timeline;  // after each tick from sound on
    };
    // Each character is the state after one tick, and the first event starts on the first of them.
    // Durations 47, 0 and 95 divide by 48 to 0, 0 and 1, yet each takes one tick, because the
    // handler compares only after counting the next tick. Events with values beyond the tables
    // still take up their time, as rests.
    const Case cases[] = {
        {"one event repeats for ever, legato", {{3, kA, 0, 3 * 48}}, "111111111111"},
        {"articulation 10: only until the next tick", {{3, kA, 10, 4 * 48}}, "1...1...1..."},
        {"articulation 5: half of each event", {{3, kA, 5, 4 * 48}}, "11..11..11.."},
        {"articulation 9 of 5 ticks: at least the first tick", {{3, kA, 9, 5 * 48}}, "1....1....1."},
        {"note 0 is a rest", {{3, kA, 0, 2 * 48}, {3, 0, 0, 3 * 48}}, "11...11...11"},
        {"notes 13 to 15 are rests", {{3, kA, 0, 48}, {3, 13, 0, 48}, {3, 14, 0, 48}, {3, 15, 0, 48}}, "1...1...1..."},
        {"durations below 48 last one tick", {{3, kA, 10, 47}, {3, 0, 0, 0}, {3, 0, 0, 95}}, "1..1..1..1.."},
        {"an octave beyond the table is a rest", {{9, kA, 0, 48}, {3, kA, 0, 48}}, ".1.1.1.1.1.1"},
        {"an articulation beyond the table is a rest", {{3, kA, 11, 48}, {3, kA, 0, 48}}, ".1.1.1.1.1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TunePlayer player(c.events);
        // Three ticks pass with sound off, and the position must not move; otherwise the timelines
        // below would begin in the middle of the tune.
        EXPECT_EQ(player.Ticks(3), "...") << "silent until sound is turned on";
        EXPECT_EQ(player.tune().tunePosition, kBeforeFirstEvent);
        player.SoundOn();
        EXPECT_EQ(player.Ticks(static_cast<int>(c.timeline.size())), c.timeline);
    }
}

TEST(Tune, ArticulationZeroSwitchesTheSpeakerOffAndOnWithinTheTick) {
    TunePlayer player({{3, kA, 0, 48}, {4, kA, 0, 48}});
    player.SoundOn();
    player.Tick();
    // Recording starts after the first tick, so the list holds only the writes of the tick that
    // moves from event 0 to event 1.
    Recorder recorder(player.engine().machine());
    player.Tick();
    std::vector<std::uint8_t> speakerBits;
    for (const auto& w : recorder.writes) {
        if (w.port == 0x61) speakerBits.push_back(w.value & 3);
    }
    // The 0 comes from TickHandler reaching toneOff, the 3 from NextEvent starting the new note.
    // Since articulation 0 makes toneOff equal stepEnd, both fall in the same tick.
    EXPECT_EQ(speakerBits, (std::vector<std::uint8_t>{0, 3}));
    EXPECT_LT(recorder.writes.back().time - recorder.writes.front().time, 100'000) << "within the one tick";
}

TEST(Tune, SoundOffPausesAndSoundOnResumesTheSameEventSilently) {
    // Both events last 6 ticks, so the counter stands at 1 after two ticks: the first starts the
    // event at 0 and the second counts it.
    TunePlayer player({{3, kA, 0, 6 * 48}, {4, kA, 0, 6 * 48}}, "[M 0]A[M 1]B[END]");
    player.SoundOn();
    EXPECT_EQ(player.Ticks(2), "11");
    EXPECT_EQ(player.engine().Glyphs(1), "A");  // M 0
    EXPECT_TRUE(player.sounding()) << "until the next tick";
    EXPECT_EQ(player.Ticks(5), ".....");
    EXPECT_EQ(player.tune().tickCounter, 1) << "the event's ticks stand still";
    EXPECT_EQ(player.engine().Glyphs(1), "B");  // M 1
    // Ticks 2 to 5 of event 0 in silence, then event 1.
    EXPECT_EQ(player.Ticks(6), "....11");
    EXPECT_EQ(player.tune().tunePosition, 1);
    // Octave 4 shows that event 1 was really loaded: 523 x 16817 / 10000 rounds down to 879 Hz.
    EXPECT_EQ(player.engine().machine().pit().channel2Divisor(), 1193180u / 879) << "523 x 16817 / 10000 Hz";
}

TEST(Tune, RestartSilencesAtOnceAndPlaysTheFirstEventWhenTheCurrentOneEnds) {
    TunePlayer player({{3, kA, 0, 2 * 48}, {4, kA, 0, 6 * 48}}, "[M 2]A[END]");
    player.SoundOn();
    // Event 0 takes ticks 1 and 2, and the third tick starts event 1 with its counter at 0.
    EXPECT_EQ(player.Ticks(3), "111");
    EXPECT_EQ(player.tune().tunePosition, 1);
    EXPECT_EQ(player.engine().Glyphs(1), "A");
    EXPECT_FALSE(player.sounding()) << "at once";
    EXPECT_EQ(player.tune().tunePosition, kBeforeFirstEvent);
    EXPECT_EQ(player.tune().soundOn, 1);
    // The restart changes the position but leaves the counter and stepEnd of event 1 alone. Its 6
    // ticks therefore run out first, and on the sixth NextEvent steps from the sentinel to event
    // 0.
    EXPECT_EQ(player.Ticks(6), ".....1") << "the rest of event 1 silent, then event 0";
    EXPECT_EQ(player.tune().tunePosition, 0);
    EXPECT_EQ(player.engine().machine().pit().channel2Divisor(), 2711u);
}

TEST(Tune, AnEmptyTuneWithSoundOnKeepsTheSpeakerSilent) {
    TunePlayer player({}, "[M 1]A[END]");
    EXPECT_EQ(player.engine().Glyphs(1), "A");
    EXPECT_EQ(player.tune().soundOn, 1);
    // NextEvent is reached again and again here, because no event ever sets a new stepEnd. It has
    // to return before its search loop, which could not end without events.
    EXPECT_EQ(player.Ticks(20), "....................");
    EXPECT_EQ(player.tune().tunePosition, kBeforeFirstEvent);
}

TEST(Tune, AnEventCountBeyondTheBlockPlaysTheEventsItHolds) {
    TunePlayer player({{3, kA, 0, 48}});
    // Offset 20 holds the low byte and 21 the high byte, so the header now claims 65535 events.
    // The constructor has already read the old count, which is why TuneInit runs again.
    player.engine().content().tune[20] = 0xFF, player.engine().content().tune[21] = 0xFF;
    TuneInit(player.engine().scroller());
    EXPECT_EQ(player.tune().eventCount, kMaxTuneEvents);
}

}  // namespace
}  // namespace scroller
