// Whole-program runs of the intro, headless, with scripted keys: what reaches
// the DAC and the screen, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/run/session.h"
#include "intro/data/sound/sound_data.h"
#include "intro/data/visual_data.h"
#include "intro/graphics/sprite.h"
#include "intro/graphics/sprite_table.h"
#include "intro/intro.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/port_bus.h"
#include "pc/profile.h"
#include "pc/vga.h"
#include "pc/vga_timing.h"
#include "pc/video_memory.h"

namespace intro {
namespace {

constexpr std::uint8_t kEscape = 0x01;
constexpr std::uint8_t kSpace = 0x39;
constexpr std::uint8_t kKeyA = 0x1E;
constexpr std::uint16_t kDspWrite = 0x22C;  // the voice driver's commands to the Sound Blaster
const host::ProgramInfo kIntroProgram{"INTRO", &intro::Run};

double Seconds(pc::Nanoseconds t) { return static_cast<double>(t) / 1e9; }

// A DAC upload: the index write to 3C8h and the colour bytes after it.
struct Upload {
    pc::Nanoseconds time = 0;
    bool atRetraceStart = false;  // within two port accesses of a retrace's first moment
    bool interruptsOff = false;
    bool blockOutput = false;  // any byte through REP OUTSB
    std::vector<std::uint8_t> bytes;

    // The fade level that darkens IntroPalette to these bytes (63 for black),
    // or nullopt when the bytes are not such a palette.
    std::optional<int> level() const {
        if (bytes.size() != 768) return std::nullopt;
        const int level = 63 - bytes[765];  // entry 255 is white
        for (std::size_t i = 0; i < 768; ++i) {
            if (bytes[i] != std::max(data::IntroPaletteBytes[i] - level, 0)) return std::nullopt;
        }
        return level;
    }
};

enum class EventKind { Upload, StripCopy, FullCopy, VoiceCommand };
struct Event {
    EventKind kind;
    pc::Nanoseconds time;
};

struct Timeline {
    std::vector<Upload> uploads;
    std::vector<Event> events;
    std::vector<std::vector<std::uint8_t>> fullCopyStrips;  // rows 150-199 of each full-screen copy
    // Port work in order, for the keyboard interrupts: K a read of 60h, A a
    // write of 61h, E an EOI to the PIC (any interrupt's); B where the BIOS's
    // INT 9 has returned. With the time of each.
    std::string keyTrace;
    std::vector<pc::Nanoseconds> keyTraceTimes;

    // The uploads after the BIOS's palette load, in groups that no copy to
    // the screen separates: scene 1's darkening, fade-in, fade-out with
    // scene 2's darkening, fade-in, the closing's fade-out.
    std::vector<std::vector<const Upload*>> fadeGroups() const {
        std::vector<std::vector<const Upload*>> groups(1);
        std::size_t upload = 0;
        for (const Event& e : events) {
            if (e.kind == EventKind::Upload) {
                if (upload++ > 0) groups.back().push_back(&uploads[upload - 1]);
            } else if ((e.kind == EventKind::StripCopy || e.kind == EventKind::FullCopy) && !groups.back().empty()) {
                groups.emplace_back();
            }
        }
        if (groups.back().empty()) groups.pop_back();
        return groups;
    }
    static std::vector<int> levels(const std::vector<const Upload*>& group) {
        std::vector<int> out;
        for (const Upload* u : group) out.push_back(u->level().value_or(-1));
        return out;
    }
    std::size_t count(EventKind kind, pc::Nanoseconds from, pc::Nanoseconds to) const {
        return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
            return e.kind == kind && e.time > from && e.time < to;
        }));
    }
    std::optional<pc::Nanoseconds> first(EventKind kind, pc::Nanoseconds after) const {
        for (const Event& e : events) {
            if (e.kind == kind && e.time > after) return e.time;
        }
        return std::nullopt;
    }
    std::vector<pc::Nanoseconds> times(EventKind kind, pc::Nanoseconds from, pc::Nanoseconds to) const {
        std::vector<pc::Nanoseconds> out;
        for (const Event& e : events) {
            if (e.kind == kind && e.time > from && e.time < to) out.push_back(e.time);
        }
        return out;
    }
};

// Watches the ports and the frame buffer of a session's machine.
class Recorder final : public pc::PortObserver, public pc::VideoObserver {
public:
    explicit Recorder(pc::Machine& machine)
        : machine_(machine), ports_(machine.attachPortObserver(*this)), video_(machine.attachVideoObserver(*this)) {}
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    const Timeline& timeline() const { return timeline_; }
    Timeline take() { return std::move(timeline_); }

    void mark(char c) {
        timeline_.keyTrace += c;
        timeline_.keyTraceTimes.push_back(machine_.now());
    }

    void onPortAccess(const pc::PortAccess& access) override {
        if (access.kind == pc::PortAccessKind::In) {
            if (access.port == 0x60) mark('K');
            return;
        }
        if (access.port == 0x61) mark('A');
        if (access.port == 0x20 && access.value == 0x20) mark('E');
        if (access.port == 0x3C8) {
            const std::uint64_t begun = pc::vga_timing::RetracesBegun(access.time);
            const pc::Nanoseconds sinceRetrace =
                begun == 0 ? -1 : access.time - pc::vga_timing::RetraceStart(begun - 1);
            timeline_.uploads.push_back({access.time,
                                         sinceRetrace >= 0 && sinceRetrace <= 2 * machine_.profile().portAccessNs,
                                         !machine_.cpu().interruptsEnabled(),
                                         false,
                                         {}});
            timeline_.events.push_back({EventKind::Upload, access.time});
        } else if (access.port == 0x3C9 && !timeline_.uploads.empty()) {
            timeline_.uploads.back().bytes.push_back(access.value);
            timeline_.uploads.back().blockOutput |= access.kind == pc::PortAccessKind::OutBlock;
        } else if (access.port == kDspWrite) {
            timeline_.events.push_back({EventKind::VoiceCommand, access.time});
        }
    }

    // The intro's window copies write whole rows, one block each.
    void onVideoWrite(const pc::VideoWrite& write) override {
        const std::uint32_t linear = write.linear;
        const std::size_t count = write.count;
        const std::uint8_t* src = write.bytes;
        const std::uint32_t offset = linear - 0xA0000;
        if (src != nullptr && linear >= 0xA0000 && count == kScreenWidth && offset % kScreenWidth == 0) {
            const int row = static_cast<int>(offset / kScreenWidth);
            if (row == 0) {
                timeline_.events.push_back({EventKind::FullCopy, machine_.now()});
                timeline_.fullCopyStrips.emplace_back();
                inFullCopy_ = true;
            } else if (row != nextRow_) {
                inFullCopy_ = false;
            }
            if (row == 148 && !inFullCopy_) timeline_.events.push_back({EventKind::StripCopy, machine_.now()});
            if (row >= 150 && inFullCopy_) {
                timeline_.fullCopyStrips.back().insert(timeline_.fullCopyStrips.back().end(), src, src + count);
            }
            nextRow_ = row + 1;
        }
    }

private:
    pc::Machine& machine_;
    pc::Attachment ports_;
    pc::Attachment video_;
    Timeline timeline_;
    int nextRow_ = -1;
    bool inFullCopy_ = false;
};

// A handler in front of the BIOS's INT 9, installed before the intro starts:
// every key the intro passes on reaches it.
struct KeyCounter {
    pc::FarPtr bios;
    Recorder* recorder = nullptr;
    int interrupts = 0;

    static void Handler(pc::Machine& machine, void* self) {
        auto& counter = *static_cast<KeyCounter*>(self);
        ++counter.interrupts;
        machine.cpu().callFarWithFlags(counter.bios);
        counter.recorder->mark('B');
    }
    void install(pc::Machine& machine) {
        bios = machine.memory().vector(9);
        machine.memory().setVector(9, machine.cpu().defineCode(&Handler, this));
    }
};

struct IntroRun {
    host::SessionResult result;
    Timeline timeline;
    int keyInterrupts = 0;
    std::vector<std::string> failures;  // from checks at virtual times
};

struct RunOptions {
    std::vector<host::ScriptedKey> keys;
    double maxSeconds = 300;
    pc::MachineProfile profile = pc::DefaultProfile();
    // Escape pressed once scene 2's frame loop runs, to let the intro end.
    bool escapeInScene2 = false;
    std::vector<double> bufferChecks;  // times at which the BIOS keyboard buffer must be empty
};

IntroRun RunSession(const RunOptions& options) {
    host::SessionOptions session;
    session.keys = options.keys;
    session.maxSeconds = options.maxSeconds;
    session.profile = options.profile;
    host::Session s(kIntroProgram, session);
    Recorder recorder(s.machine());
    KeyCounter counter;
    counter.recorder = &recorder;
    counter.install(s.machine());
    IntroRun run;
    if (options.escapeInScene2) {
        auto escaped = std::make_shared<int>(0);
        for (double t = 0.25; t < options.maxSeconds; t += 0.25) {
            s.at(t, [&recorder, escaped](pc::Machine& m) {
                if (*escaped == 1) {
                    m.keyboard().releaseKey(kEscape);
                    *escaped = 2;
                }
                const auto groups = recorder.timeline().fadeGroups();
                if (*escaped == 0 && groups.size() >= 4 && groups[3].size() > 2 &&
                    recorder.timeline().count(EventKind::StripCopy, groups[3].back()->time, m.now()) > 0) {
                    m.keyboard().pressKey(kEscape);
                    *escaped = 1;
                }
            });
        }
    }
    for (const double t : options.bufferChecks) {
        s.at(t, [&run, t](pc::Machine& m) {
            if (m.memory().bda16(pc::bda::kKeyboardHead) != m.memory().bda16(pc::bda::kKeyboardTail)) {
                run.failures.push_back("a key waits in the BIOS buffer at " + std::to_string(t) + " s");
            }
        });
    }
    run.result = s.run();
    run.timeline = recorder.take();
    run.keyInterrupts = counter.interrupts;
    return run;
}

constexpr std::array<int, 28> kGlyphWidths = {46, 35, 47, 40, 44, 39, 52, 42, 25, 43, 41, 49, 49, 47,
                                              30, 40, 42, 39, 38, 46, 37, 38, 57, 55, 35, 48, 47, 46};
int GlyphWidth(char c) { return kGlyphWidths[c == '-' ? 26 : c == ' ' ? 27 : c - 'a']; }

std::vector<int> FadeInLevels() {
    std::vector<int> levels;
    for (int level = 62; level >= 0; level -= 2) levels.push_back(level);
    levels.push_back(0);
    return levels;
}
std::vector<int> FadeOutLevels() {  // 64 and 66 both upload black, level 63 here
    std::vector<int> levels;
    for (int level = 2; level <= 62; level += 2) levels.push_back(level);
    levels.push_back(63);
    levels.push_back(63);
    return levels;
}
std::vector<const Upload*> Without(std::vector<const Upload*> group, std::size_t last) {
    group.resize(group.size() - last);
    return group;
}

// The intro left alone until scene 2, then Escape: the whole running order.
class IntroRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RunOptions options;
        options.escapeInScene2 = true;
        reference_ = new IntroRun(RunSession(options));
    }
    static void TearDownTestSuite() {
        delete reference_;
        reference_ = nullptr;
    }
    static const IntroRun& reference() { return *reference_; }
    static std::vector<std::vector<const Upload*>> groups() { return reference_->timeline.fadeGroups(); }

    static IntroRun* reference_;
};
IntroRun* IntroRunTest::reference_ = nullptr;

TEST_F(IntroRunTest, RunsBothScenesAndEndsInTextModeWithEveryVectorBack) {
    const IntroRun& run = reference();
    EXPECT_EQ(run.result.end, host::SessionEnd::Exited);
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_TRUE(run.result.changedVectors.empty());
    EXPECT_EQ(run.result.videoMode, 0x03);
    const auto g = groups();
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(Timeline::levels(g[0]), std::vector<int>{62});  // scene 1 set up in the dark
    EXPECT_EQ(Timeline::levels(g[1]), FadeInLevels());
    EXPECT_EQ(Timeline::levels(Without(g[2], 1)), FadeOutLevels());
    EXPECT_EQ(Timeline::levels({g[2].back()}), std::vector<int>{62});  // scene 2 set up in the dark
    EXPECT_EQ(Timeline::levels(g[3]), FadeInLevels());
    EXPECT_EQ(Timeline::levels(g[4]), FadeOutLevels());
    EXPECT_EQ(run.timeline.count(EventKind::FullCopy, 0, run.result.endTime), 2u);
}

TEST_F(IntroRunTest, SceneOneEndsOnTheFrameItsTextWraps) {
    // The last character (306) is dropped on the first frame on which it was
    // drawn left of -50, having started at 300 plus the widths before it.
    const std::string text(data::ScrollTextBytes.begin(), data::ScrollTextBytes.begin() + 306);
    int widths = 0;
    for (const char c : text) widths += GlyphWidth(c);
    const std::size_t frames = static_cast<std::size_t>((350 + widths) / 4 + 2);

    const auto g = groups();
    const Timeline& t = reference().timeline;
    const std::size_t setUpFrame = t.count(EventKind::StripCopy, g[0].back()->time, g[1].front()->time);
    const std::size_t loopFrames = t.count(EventKind::StripCopy, g[1].back()->time, g[2].front()->time);
    EXPECT_EQ(setUpFrame, 1u);
    EXPECT_EQ(setUpFrame + loopFrames, frames);

    // For the record: the loop's pace on the default machine.
    const auto strips = t.times(EventKind::StripCopy, g[1].back()->time, g[2].front()->time);
    const double seconds = Seconds(strips.back() - strips.front());
    RecordProperty("scene1LoopSeconds", std::to_string(seconds));
    RecordProperty("scene1FramesPerSecond", std::to_string(static_cast<double>(strips.size() - 1) / seconds));
}

TEST_F(IntroRunTest, FadeUploadsStartAtARetraceWithInterruptsOffAsOneBlock) {
    const auto g = groups();
    for (std::size_t n = 0; n < g.size(); ++n) {
        for (std::size_t i = 0; i < g[n].size(); ++i) {
            const Upload& u = *g[n][i];
            EXPECT_TRUE(u.atRetraceStart) << "group " << n << " upload " << i << " at " << Seconds(u.time);
            EXPECT_TRUE(u.interruptsOff) << "group " << n << " upload " << i;
            EXPECT_TRUE(u.blockOutput) << "group " << n << " upload " << i;
            EXPECT_EQ(u.bytes.size(), 768u) << "group " << n << " upload " << i;
        }
    }
    // The fade-in takes two display frames per step: the pause is one retrace too long for one.
    const double fadeSeconds = Seconds(g[1].back()->time - g[1].front()->time);
    EXPECT_GT(fadeSeconds, 32 / 70.09);
}

TEST_F(IntroRunTest, SceneOnesPictureRowsUnderTheStripNeverReachTheScreen) {
    const Timeline& t = reference().timeline;
    ASSERT_EQ(t.fullCopyStrips.size(), 2u);
    ASSERT_EQ(t.fullCopyStrips[0].size(), 50u * kScreenWidth);

    pc::Machine machine;
    const SpriteTable sprites = BuiltInSprites();
    auto page = std::make_unique<OffscreenPage>();
    page->fill(0);
    DrawSprite(machine, *page, sprites.block1[1], 0, 0);
    DrawSprite(machine, *page, sprites.block1[2], 160, 0);
    const std::vector<std::uint8_t> pictureRows(page->begin() + PageOffset(0, 150), page->end());
    // What the first frame puts there: the cleared strip, a space glyph, the figures.
    std::fill(page->begin() + PageOffset(0, 150), page->end(), 0);
    DrawSpriteClipped(machine, *page, sprites.font[27], 300, 149);
    DrawSprite(machine, *page, sprites.block1[0], 230, 150);
    const std::vector<std::uint8_t> frameRows(page->begin() + PageOffset(0, 150), page->end());

    ASSERT_NE(pictureRows, frameRows);
    EXPECT_EQ(t.fullCopyStrips[0], frameRows);
}

TEST_F(IntroRunTest, EscapeDuringStartUpOrFadeInJumpsToFullPaletteAndRunsOneFrame) {
    const auto g = groups();
    const Timeline& t = reference().timeline;
    struct Case {
        const char* name;
        pc::Nanoseconds press;
        bool waitsBeforeFadeIn;  // the key is in the buffer when the fade-in starts
    } cases[] = {
        {"while the bank loads", t.uploads[0].time + 500'000, true},
        {"during scene 1's fade-in", g[1][10]->time + 1'000'000, false},
    };
    ASSERT_LT(cases[0].press, g[0].front()->time) << "the first press falls in the start-up";
    for (const Case& c : cases) {
        RunOptions options;
        options.keys = {{Seconds(c.press), kEscape}};
        options.maxSeconds = Seconds(g[1].back()->time) + 3;
        const IntroRun run = RunSession(options);
        const auto rg = run.timeline.fadeGroups();
        if (rg.size() < 3 || rg[1].empty()) {
            ADD_FAILURE() << c.name << ": the run has no fade-out";
            continue;
        }
        const std::vector<int> before = Timeline::levels(rg[1]);
        EXPECT_EQ(before.back(), 0) << c.name << ": the fade-in ends with the full palette";
        EXPECT_EQ(std::count(before.begin(), before.end(), 0), 1) << c.name << ": one full-palette upload";
        EXPECT_LT(before.size(), 33u) << c.name;
        if (c.waitsBeforeFadeIn) {
            EXPECT_EQ(before, std::vector<int>{0}) << c.name << ": one upload, at once";
        }
        EXPECT_GT(rg[1].back()->time, c.press) << c.name;
        EXPECT_EQ(run.timeline.count(EventKind::StripCopy, rg[1].back()->time, rg[2].front()->time), 1u)
            << c.name << ": exactly one frame of the loop";
        const auto voice = run.timeline.first(EventKind::VoiceCommand, rg[1].back()->time);
        const auto frame = run.timeline.first(EventKind::StripCopy, rg[1].back()->time);
        EXPECT_TRUE(voice && frame && *voice < *frame) << c.name << ": the voice starts before the loop";
        EXPECT_EQ(Timeline::levels(Without(rg[2], 1)), FadeOutLevels()) << c.name;
    }
}

TEST_F(IntroRunTest, EscapeDuringSceneTwosFadeInDoesNotEndItTheNextOneDoes) {
    const auto g = groups();
    const pc::Nanoseconds first = g[3][10]->time + 1'000'000;
    const pc::Nanoseconds second = g[3].back()->time + 2'000'000'000;
    RunOptions options;
    options.keys = {{Seconds(first), kEscape}, {Seconds(second), kEscape}};
    const IntroRun run = RunSession(options);
    EXPECT_EQ(run.result.end, host::SessionEnd::Exited);
    const auto rg = run.timeline.fadeGroups();
    ASSERT_EQ(rg.size(), 5u);
    EXPECT_EQ(Timeline::levels(rg[3]).back(), 0);
    EXPECT_LT(rg[3].size(), 33u);
    // Scene 2 runs on after the first Escape and ends right after the second.
    EXPECT_GT(run.timeline.count(EventKind::StripCopy, rg[3].back()->time, second), 100u);
    EXPECT_GT(rg[4].front()->time, second);
    EXPECT_LT(rg[4].front()->time, second + 100'000'000);
    EXPECT_EQ(Timeline::levels(rg[4]), FadeOutLevels());
    // Every key reached the handler that was there before the intro; INT 9 and 1Ch are back.
    EXPECT_EQ(run.keyInterrupts, 4);
    EXPECT_TRUE(run.result.changedVectors.empty());
}

TEST_F(IntroRunTest, KeyDuringFadeOutBlacksThePaletteAtOnce) {
    const auto g = groups();
    const pc::Nanoseconds press = g[2][10]->time + 1'000'000;
    RunOptions options;
    options.keys = {{Seconds(press), kSpace}};
    options.maxSeconds = Seconds(g[3].back()->time) + 1;
    const IntroRun run = RunSession(options);
    const auto rg = run.timeline.fadeGroups();
    ASSERT_GE(rg.size(), 4u);
    const std::vector<int> fadeOut = Timeline::levels(Without(rg[2], 1));
    ASSERT_LT(fadeOut.size(), 33u);
    EXPECT_EQ(fadeOut.back(), 63);
    EXPECT_EQ(fadeOut[fadeOut.size() - 2], static_cast<int>(fadeOut.size() - 1) * 2);
    EXPECT_LT(rg[2][fadeOut.size() - 2]->time, press);
    EXPECT_GT(rg[2][fadeOut.size() - 1]->time, press);
    // The key was removed right after: scene 2 fades in in full.
    EXPECT_EQ(Timeline::levels(rg[3]), FadeInLevels());
}

TEST_F(IntroRunTest, OtherKeysChangeNothingAndAreFlushedAfterEveryFrame) {
    const auto g = groups();
    const Timeline& t = reference().timeline;
    const pc::Nanoseconds loopStart = g[1].back()->time, loopEnd = g[2].front()->time;
    RunOptions options;
    for (int i = 1; i <= 4; ++i) {
        const double at = Seconds(loopStart + (loopEnd - loopStart) * i / 5);
        options.keys.push_back({at, i % 2 ? kKeyA : kSpace});
        options.bufferChecks.push_back(at + 0.02);
        options.bufferChecks.push_back(at + 0.2);  // the release too
    }
    options.maxSeconds = Seconds(g[2].back()->time) + 0.5;
    const IntroRun run = RunSession(options);
    EXPECT_EQ(run.failures, std::vector<std::string>{});
    const auto rg = run.timeline.fadeGroups();
    ASSERT_GE(rg.size(), 3u);
    EXPECT_EQ(run.timeline.count(EventKind::StripCopy, rg[1].back()->time, rg[2].front()->time),
              t.count(EventKind::StripCopy, loopStart, loopEnd));
    EXPECT_EQ(Timeline::levels(Without(rg[2], 1)), FadeOutLevels());
    EXPECT_EQ(run.keyInterrupts, 8);
    // Each interrupt: the intro reads the code, the BIOS takes it (reading it
    // too, acknowledging the keyboard) and sends its EOI; then the intro
    // acknowledges the keyboard and sends an EOI of its own, at once: its
    // reads and writes of 61h and 20h are the next four port accesses.
    const std::string& trace = run.timeline.keyTrace;
    const auto& times = run.timeline.keyTraceTimes;
    const pc::Nanoseconds access = pc::DefaultProfile().portAccessNs;
    int interrupts = 0;
    for (std::size_t b = trace.find('B'); b != std::string::npos; b = trace.find('B', b + 1)) {
        ++interrupts;
        ASSERT_GE(b, 5u);
        EXPECT_EQ(trace.substr(b - 5, 5), "KKAAE") << "the BIOS's part of interrupt " << interrupts;
        ASSERT_EQ(trace.substr(b + 1, 3), "AAE") << "the intro's part of interrupt " << interrupts;
        EXPECT_EQ(times[b + 3] - times[b], 4 * access) << "the intro's own EOI, interrupt " << interrupts;
    }
    EXPECT_EQ(interrupts, 8);
}

TEST_F(IntroRunTest, VoiceStartsAfterSceneOnesFadeInAndAtTheClosingOnly) {
    const auto g = groups();
    const Timeline& t = reference().timeline;
    const auto first = t.first(EventKind::VoiceCommand, g[1].back()->time);
    const auto loop = t.first(EventKind::StripCopy, g[1].back()->time);
    EXPECT_TRUE(first && loop && *first < *loop);
    // Nothing starts it during scene 2; the closing does, right before its fade-out.
    constexpr pc::Nanoseconds kBeforeFadeOut = 20'000'000;
    EXPECT_EQ(t.count(EventKind::VoiceCommand, g[3].back()->time, g[4].front()->time - kBeforeFadeOut), 0u);
    EXPECT_GT(t.count(EventKind::VoiceCommand, g[4].front()->time - kBeforeFadeOut, g[4].front()->time), 0u);
}

// The sample's length from its Creative Voice File header: one sound-data block.
double VoiceSeconds() {
    const auto& voc = data::VoiceSampleBytes;
    const std::size_t length = voc[27] | voc[28] << 8 | voc[29] << 16;
    const int timeConstant = voc[30];
    return static_cast<double>(length - 2) * (256 - timeConstant) / 1e6;
}

TEST_F(IntroRunTest, ClosingWaitsInTextModeForTheVoiceToEndOrAKey) {
    const auto g = groups();
    const Timeline& t = reference().timeline;
    const pc::Nanoseconds black = g[4].back()->time;
    const auto voice = t.first(EventKind::VoiceCommand, g[4].front()->time - 20'000'000);
    ASSERT_TRUE(voice.has_value());
    // The fade-out is shorter than the sample: the run ends when the sample has.
    ASSERT_GT(VoiceSeconds(), Seconds(black - *voice) + 0.2);
    EXPECT_NEAR(Seconds(reference().result.endTime - *voice), VoiceSeconds(), 0.05);

    RunOptions options;
    options.escapeInScene2 = true;
    const double press = Seconds(black) + 0.1;
    options.keys = {{press, kSpace}};
    const IntroRun run = RunSession(options);
    EXPECT_EQ(run.result.end, host::SessionEnd::Exited);
    EXPECT_GT(run.result.endSeconds(), press);
    EXPECT_LT(run.result.endSeconds(), press + 0.005);
}

TEST(IntroProcessor, The8088UploadsTheDacByteByByte) {
    RunOptions options;
    options.profile = *pc::FindProfile("8088");
    options.maxSeconds = 6;
    const IntroRun run = RunSession(options);
    const auto g = run.timeline.fadeGroups();
    ASSERT_GE(g.size(), 2u);
    ASSERT_GE(g[1].size(), 5u);
    for (const auto& group : g) {
        for (const Upload* u : group) {
            EXPECT_FALSE(u->blockOutput) << Seconds(u->time);
            EXPECT_TRUE(u->atRetraceStart) << Seconds(u->time);
            EXPECT_TRUE(u->level().has_value()) << Seconds(u->time);
        }
    }
}

}  // namespace
}  // namespace intro
