// Whole-program runs of the intro, headless, listening to what it plays:
// the FM music from the first scene frame on, the voice twice, a run without
// a Sound Blaster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "host/run/session.h"
#include "intro/data/sound/sound_data.h"
#include "intro/data/visual_data.h"
#include "intro/intro.h"
#include "pc/machine.h"
#include "pc/mixer.h"
#include "pc/opl.h"
#include "pc/port_bus.h"
#include "pc/testing/audio_analysis.h"

namespace intro {
namespace {

const host::ProgramInfo kIntroProgram{"INTRO", &intro::Run};
constexpr std::uint8_t kEscape = 0x01;
constexpr double kEscapeInScene2 = 75.0;  // scene 1 ends on its own well before

struct Recorder final : pc::AudioSink {
    std::vector<std::int16_t> samples;
    void consume(const std::int16_t* s, std::size_t frames) override { samples.insert(samples.end(), s, s + frames); }

    double rms(double from, double seconds) const {
        const auto first = static_cast<std::size_t>(from * pc::Mixer::kSampleRate);
        const auto count = static_cast<std::size_t>(seconds * pc::Mixer::kSampleRate);
        double sum = 0.0;
        for (std::size_t i = first; i < first + count && i < samples.size(); ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        return std::sqrt(sum / static_cast<double>(count));
    }
};

// DAC uploads: an index written to 3C8h, then the colour bytes to 3C9h.
struct Upload {
    pc::Nanoseconds time = 0;
    std::vector<std::uint8_t> bytes;
    // Every component 0 or 1: the darkened palette a scene is set up in.
    bool dark() const {
        return bytes.size() == 768 && std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b <= 1; });
    }
};
struct DacUploads final : pc::PortObserver {
    std::vector<Upload> uploads;
    void onPortAccess(const pc::PortAccess& a) override {
        if (a.kind == pc::PortAccessKind::In) return;
        if (a.port == 0x3C8) uploads.push_back({a.time, {}});
        if (a.port == 0x3C9 && !uploads.empty()) uploads.back().bytes.push_back(a.value);
    }
};

struct SoundRun {
    host::SessionResult result;
    Recorder audio;
    std::vector<pc::OplWrite> fm;
    std::vector<Upload> uploads;
};

SoundRun RunIntro(bool adlib, bool soundBlaster) {
    SoundRun run;
    host::SessionOptions options;
    options.adlib = adlib;
    options.soundBlaster = soundBlaster;
    options.captureOpl = true;
    options.oplCore = "mame";  // the fast core: these runs check what plays when, at any core's level
    options.audio = &run.audio;
    options.maxSeconds = 200;
    options.keys = {{kEscapeInScene2, kEscape}};
    host::Session session(kIntroProgram, options);
    DacUploads uploads;
    pc::Attachment attached = session.machine().attachPortObserver(uploads);
    run.result = session.run();
    attached.detach();
    if (const pc::Opl* chip = session.machine().opl())
        run.fm.assign(chip->capturedWrites().begin(), chip->capturedWrites().end());
    run.uploads = uploads.uploads;
    return run;
}

double Seconds(pc::Nanoseconds t) { return static_cast<double>(t) / 1e9; }

std::optional<pc::Nanoseconds> FirstKeyOn(const std::vector<pc::OplWrite>& fm) {
    for (const pc::OplWrite& w : fm) {
        if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) != 0) return w.time;
    }
    return std::nullopt;
}

// Stretches of sound: runs of 10 ms windows above a level, gaps of less
// than 0.3 s bridged (the pauses between words).
struct Burst {
    double start = 0, end = 0;
};
std::vector<Burst> Bursts(const Recorder& audio, double level) {
    std::vector<Burst> bursts;
    const double window = 0.01;
    const double length = static_cast<double>(audio.samples.size()) / pc::Mixer::kSampleRate;
    for (double t = 0; t + window <= length; t += window) {
        if (audio.rms(t, window) < level) continue;
        if (!bursts.empty() && t - bursts.back().end < 0.3) {
            bursts.back().end = t + window;
        } else {
            bursts.push_back({t, t + window});
        }
    }
    return bursts;
}

// The three runs, made once: FM and voice, the voice alone, no Sound Blaster.
class IntroSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        full_ = new SoundRun(RunIntro(true, true));
        voiceOnly_ = new SoundRun(RunIntro(false, true));
        noCard_ = new SoundRun(RunIntro(true, false));
    }
    static void TearDownTestSuite() {
        delete full_;
        delete voiceOnly_;
        delete noCard_;
    }
    static const SoundRun& full() { return *full_; }
    static const SoundRun& voiceOnly() { return *voiceOnly_; }
    static const SoundRun& noCard() { return *noCard_; }

private:
    static inline SoundRun* full_ = nullptr;
    static inline SoundRun* voiceOnly_ = nullptr;
    static inline SoundRun* noCard_ = nullptr;
};

TEST_F(IntroSound, MusicFromTheFirstSceneFrameOn) {
    const SoundRun& run = full();
    ASSERT_EQ(run.result.end, host::SessionEnd::Exited);
    EXPECT_TRUE(run.result.changedVectors.empty());

    // Scene 1 is set up in the darkened palette; its set-up frame, right
    // after, starts the song.
    const auto darkened =
        std::find_if(run.uploads.begin(), run.uploads.end(), [](const Upload& u) { return u.dark(); });
    ASSERT_NE(darkened, run.uploads.end());
    const pc::Nanoseconds darkening = darkened->time;
    const std::optional<pc::Nanoseconds> firstNote = FirstKeyOn(run.fm);
    ASSERT_TRUE(firstNote.has_value());
    const double tick = 65536.0 / 1193182.0;
    EXPECT_GT(*firstNote, darkening);
    EXPECT_LT(Seconds(*firstNote - darkening), 2 * tick) << "the first song step: the tick after the first frame";

    const double start = Seconds(*firstNote);
    EXPECT_LT(run.audio.rms(0, start - 0.005), 1.0) << "nothing sounds before the song starts";
    for (double t = start; t + 0.5 < kEscapeInScene2; t += 0.5) {
        ASSERT_GT(run.audio.rms(t, 0.5), 300.0) << "music at " << t << " s";
    }
}

// The sample's length from its Creative Voice File header: one sound-data block.
double VoiceSeconds() {
    const auto& voc = data::VoiceSampleBytes;
    const std::size_t length = voc[27] | voc[28] << 8 | voc[29] << 16;
    return static_cast<double>(length - 2) * (256 - voc[30]) / 1e6;
}

// The end of scene 1's fade-in: the first upload of the full palette after
// the darkening.
pc::Nanoseconds FadeInEnd(const SoundRun& run) {
    auto u = std::find_if(run.uploads.begin(), run.uploads.end(), [](const Upload& x) { return x.dark(); });
    const std::vector<std::uint8_t> full(data::IntroPaletteBytes.begin(), data::IntroPaletteBytes.end());
    u = std::find_if(u, run.uploads.end(), [&](const Upload& x) { return x.bytes == full; });
    return u == run.uploads.end() ? 0 : u->time;
}

// Without the FM chip the mix holds the voice alone: once after scene 1's
// fade-in, once from the closing on (the Escape that ends scene 2), each
// for the sample's whole length; the run ends when the second has ended.
TEST_F(IntroSound, VoicePlaysTwiceForItsWholeLength) {
    const SoundRun& run = voiceOnly();
    ASSERT_EQ(run.result.end, host::SessionEnd::Exited);
    const std::vector<Burst> voice = Bursts(run.audio, 30);
    ASSERT_EQ(voice.size(), 2u);
    const double fadeInEnd = Seconds(FadeInEnd(run));
    ASSERT_GT(fadeInEnd, 0.5);
    EXPECT_GT(voice[0].start, fadeInEnd);
    EXPECT_LT(voice[0].start, fadeInEnd + 0.05);
    EXPECT_GT(voice[1].start, kEscapeInScene2);
    EXPECT_LT(voice[1].start, kEscapeInScene2 + 0.2);
    for (const Burst& b : voice) EXPECT_NEAR(b.end - b.start, VoiceSeconds(), 0.03);
    EXPECT_NEAR(run.result.endSeconds(), voice[1].end, 0.02);
}

// No card: the driver's initialisation fails, nothing plays, the status
// stays 0, so the closing wait ends at once; the music and the order of the
// run are unchanged.
TEST_F(IntroSound, WithoutASoundBlasterTheRunGoesOnSilentlyAndEndsAtOnce) {
    const SoundRun& with = full();
    const SoundRun& without = noCard();
    ASSERT_EQ(without.result.end, host::SessionEnd::Exited);
    EXPECT_TRUE(without.result.changedVectors.empty());
    EXPECT_EQ(without.result.videoMode, 0x03);
    EXPECT_EQ(without.uploads.size(), with.uploads.size());
    const std::optional<pc::Nanoseconds> firstNote = FirstKeyOn(without.fm);
    ASSERT_TRUE(firstNote.has_value());
    EXPECT_NEAR(Seconds(*firstNote), Seconds(*FirstKeyOn(with.fm)), 0.001);
    for (double t = Seconds(*firstNote); t + 0.5 < kEscapeInScene2; t += 0.5) {
        ASSERT_GT(without.audio.rms(t, 0.5), 300.0) << "music at " << t << " s";
    }
    // The last upload blacks the screen before text mode; then no wait.
    EXPECT_LT(without.result.endSeconds() - Seconds(without.uploads.back().time), 0.05);
    EXPECT_GT(with.result.endSeconds() - Seconds(with.uploads.back().time), 0.3);
}

// The first play of the voice on the default FM core, from runs that end
// once it has ended: the mix, the music alone and the voice alone. In the
// speech band the voice stands at least 6 dB above the music, and the mix
// keeps its headroom: it peaks between -4 and -1.5 dBFS, far from the
// mixer's soft limit.
TEST(IntroSoundLevels, VoiceCarriesOverTheMusicAndTheMixKeepsItsHeadroom) {
    constexpr double kRunSeconds = 3.0;  // the voice plays from about 1.0 s to 2.8 s
    const auto render = [](bool adlib, bool soundBlaster) {
        Recorder audio;
        host::SessionOptions options;
        options.adlib = adlib;
        options.soundBlaster = soundBlaster;
        options.audio = &audio;
        options.maxSeconds = kRunSeconds;
        host::Session session(kIntroProgram, options);
        EXPECT_TRUE(session.run().timedOut());
        return audio;
    };
    const Recorder mix = render(true, true);
    const Recorder music = render(true, false);
    const Recorder voice = render(false, true);
    const std::vector<Burst> plays = Bursts(voice, 30);
    ASSERT_EQ(plays.size(), 1u);
    ASSERT_LT(plays[0].end, kRunSeconds - 0.05) << "the whole first play";

    const auto span = [&](const Recorder& r) {
        const auto from = static_cast<std::size_t>(plays[0].start * pc::Mixer::kSampleRate);
        const auto to = std::min(r.samples.size(), static_cast<std::size_t>(plays[0].end * pc::Mixer::kSampleRate));
        return pc::testing::ToFloat(std::span(r.samples).subspan(from, to - from));
    };
    const auto speech = [](const std::vector<float>& x) {
        return 10.0 * std::log10(pc::testing::BandPower(x, pc::Mixer::kSampleRate, 300.0, 3400.0));
    };
    const double voiceOverMusic = speech(span(voice)) - speech(span(music));
    EXPECT_GT(voiceOverMusic, 6.0);
    EXPECT_LT(voiceOverMusic, 10.0) << "the music still carries";

    const double peak = pc::testing::Peak(pc::testing::ToFloat(mix.samples));
    EXPECT_GT(pc::testing::Decibels(peak), -4.0);
    EXPECT_LT(pc::testing::Decibels(peak), -1.5) << "headroom for the closing, where the voice is louder still";
}

}  // namespace
}  // namespace intro
